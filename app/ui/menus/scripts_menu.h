#pragma once
// What the Scripts menu lists: the Lua files of the scripts folder and the
// plug-ins of the plug-ins folder, read afresh each time the menu is built.
#include "app/scripts/script_folders.h"

namespace quillora::ui {

using quillora::list_plugins;
using quillora::list_scripts;
using quillora::plugins_dir;
using quillora::PluginScript;
using quillora::ScriptPlugin;
using quillora::scripts_dir;

}  // namespace quillora::ui

#pragma once
// The one way to choose a text by the interface language: tr(lang, "français",
// "English"), shared with core in base/lang_text.h.
#include "base/lang_text.h"
#include "app/shell/settings.h"

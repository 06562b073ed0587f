#include "app/shell/gui_context.h"

#include <mutex>

namespace quillora {
namespace {
// The lock is held across the repaint call, so that once unregistering
// returns no helper thread is still inside the context being destroyed.
std::mutex g_repaint_mutex;
GuiContext* g_repaint_context = nullptr;
}  // namespace

void register_repaint_context(GuiContext* context) {
  std::lock_guard lock(g_repaint_mutex);
  if (!g_repaint_context) g_repaint_context = context;
}

void unregister_repaint_context(GuiContext* context) {
  std::lock_guard lock(g_repaint_mutex);
  if (g_repaint_context == context) g_repaint_context = nullptr;
}

void request_repaint_from_any_thread() {
  std::lock_guard lock(g_repaint_mutex);
  if (g_repaint_context) g_repaint_context->request_repaint();
}

}  // namespace quillora

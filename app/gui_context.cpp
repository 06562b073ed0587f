/*
 * Holds one atomic pointer to the context that repaint requests go to; the first registration
 * wins, and unregistering empties the slot only for the context it holds.
 */
#include "app/gui_context.h"

#include <atomic>

namespace quillora {
namespace {
std::atomic<GuiContext*> g_repaint_context{nullptr};
}

void register_repaint_context(GuiContext* context) {
  GuiContext* expected = nullptr;
  g_repaint_context.compare_exchange_strong(expected, context);
}

void unregister_repaint_context(GuiContext* context) {
  GuiContext* expected = context;
  g_repaint_context.compare_exchange_strong(expected, nullptr);
}

void request_repaint_from_any_thread() {
  if (GuiContext* c = g_repaint_context.load()) c->request_repaint();
}

}  // namespace quillora

/*
 * Runs one font computation at a time in the background and raises the cancel flags of the
 * application's other jobs. A computation works on a copy of the font and waits in s.computation
 * until poll_computation takes its outcome, which replaces the document's font only if nothing
 * changed in between. Cancelling is a request: the functions here set flags and return without
 * waiting for the jobs to stop.
 */
#include "app/shell/tasks.h"

#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/shell/saving.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

std::atomic<size_t> g_task_stack{kFontThreadStack};

}  // namespace

size_t task_stack_size() { return g_task_stack.load(); }
void set_task_stack_size(size_t bytes) { g_task_stack.store(bytes); }

// Returns false without starting anything when the slot is occupied; the status then names the
// running computation, not the one just asked for.
bool start_computation(AppState& s, const std::string& name, bool clear_selection, ComputationJob job) {
  if (s.computation) {
    s.status_text = std::string(tr(s.lang, "Un calcul est déjà en cours :", "A computation is already running:")) +
                    " " + s.computation->task.name;
    return false;
  }
  auto copy = std::make_shared<Font>(*doc(s).font);
  // The task is stamped with the edit generation and the document index, which poll_computation
  // compares later. Started at generation 12, its result is dropped if the generation is 13 when
  // it arrives. The lambda shares ownership of the copy, keeping it alive for the job.
  auto task = spawn_task<ComputationResult>(s.edit_generation, s.active, name,
                                            [job = std::move(job), copy](TaskProgress& p) { return job(copy, p); });
  s.computation = Computation{std::move(task), name, clear_selection};
  s.status_text = name + name_separator(s.lang) + " " + tr(s.lang, "calcul en cours…", "computing…");
  return true;
}

void cancel_computation(AppState& s) {
  if (!s.computation) return;
  // The slot stays filled after this, so start_computation keeps refusing until poll_computation
  // has collected the outcome.
  s.computation->task.progress->cancel = true;
  s.status_text = s.computation->task.name + name_separator(s.lang) + " " + tr(s.lang, "arrêt demandé…", "stopping…");
}

namespace {

template <class T>
void raise_cancel(const std::optional<Task<T>>& task) {
  if (task) task->progress->cancel = true;
}

void cancel_font_view_jobs(FontViewState& v) {
  cancel_suggestion_jobs(v.suggestions);
  if (v.measuring && v.measuring->progress) v.measuring->progress->cancel.store(true);
}

}  // namespace

// Reaches the font view of the active document only; cancel_all_jobs goes through the others.
void cancel_document_jobs(AppState& s) {
  // The Lab's jobs end unheard: its next frame drops them.
  s.lab.apply_when_done = false;
  if (s.lab.job && s.lab.job->job) s.lab.job->job->progress.cancel = true;
  if (s.lab.apply_job && s.lab.apply_job->job) s.lab.apply_job->job->progress.cancel = true;
  if (s.computation) s.computation->task.progress->cancel = true;
  raise_cancel(s.collisions.task);
  raise_cancel(s.collisions.superseded);
  raise_cancel(s.cross.task);
  if (s.export_state.progress) s.export_state.progress->cancel = true;
  cancel_font_view_jobs(doc(s).font_view);
}

void cancel_all_jobs(AppState& s) {
  cancel_document_jobs(s);
  // The active document is skipped because the call above has already dealt with it.
  for (size_t i = 0; i < s.documents.size(); ++i)
    if (i != s.active) cancel_font_view_jobs(s.documents[i].font_view);
  if (s.opening) s.opening->task.progress->cancel = true;
  raise_cancel(s.reference_download);
  if (s.specimen.job) s.specimen.job->task.progress->cancel = true;
  if (s.specimen.batch_job) s.specimen.batch_job->task.progress->cancel = true;
  if (s.specimen.naming_job) s.specimen.naming_job->task.progress->cancel = true;
  if (s.specimen.signs_job) s.specimen.signs_job->task.progress->cancel = true;
}

void poll_computation(AppState& s) {
  auto taken = take_slot_outcome(s.gui, s.computation, &Computation::task);
  if (!taken) return;
  // job and outcome refer into taken, and name below refers into job, so taken must outlive every
  // use of them.
  auto& [job, outcome] = *taken;
  const std::string sep = name_separator(s.lang) + " ";
  const std::string& name = job.task.name;
  switch (outcome.kind) {
    case OutcomeKind::Pending: return;
    case OutcomeKind::Cancelled:
      s.status_text = name + sep + tr(s.lang, "annulé, la fonte est intacte.", "cancelled, the font is untouched.");
      return;
    case OutcomeKind::Failed: show_error(s, name + " : " + outcome.text); return;
    case OutcomeKind::Done: break;
  }
  ComputationResult& result = *outcome.value;
  // The task ran to its end but the job itself reports a failure; its text goes to the status line
  // and the font is left alone.
  if (!result.succeeded) {
    s.status_text = "! " + name + sep + result.text;
    return;
  }
  // A result without a font takes this path too, so the code below can rely on having one.
  if (job.task.generation != s.edit_generation || job.task.document != s.active || !result.font) {
    s.status_text = name + sep +
                    tr(s.lang, "la fonte a été modifiée pendant le calcul : son résultat est écarté. Relancez-le.",
                       "the font was modified during the computation: its result is discarded. Run it again.");
    return;
  }
  // The undo step has to be recorded while the document still holds the old font; after the next
  // line that font is no longer there to save.
  record_font_undo_labelled(s, job.label);
  doc(s).font = std::move(result.font);
  reindex_glyphs(*doc(s).font);
  // The new font may lack the master being edited. If "m3" was current and only "m1" and "m2"
  // remain, "m1" becomes current; with no masters at all the id is empty.
  if (!master_by_id(*doc(s).font, doc(s).current_master))
    doc(s).current_master = doc(s).font->masters.empty() ? std::string() : doc(s).font->masters.front().id;
  sync_tabs_with_font(doc(s).editor, *doc(s).font);
  if (job.clear_selection) clear_node_selection(doc(s).editor);
  mark_font_edited(s);
  touch(s);
  s.status_text = result.text;
}

}  // namespace quillora

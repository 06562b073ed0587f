// The KERNING tab: the pairs of the current master with their add, filter and
// clean-up rows, and the two kerning tools (group proposal, compression into
// classes) that run on a worker and hand back results tagged with what they
// read.
#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "app/commands/command_names.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/side_panel/side_panel_state.h"
#include "app/ui/info/info_texts.h"
#include "app/ui/info/sections.h"
#include "app/ui/progress.h"
#include "app/ui/side_panel/sections.h"
#include "core/model/em_scale.h"
#include "core/model/kerning.h"
#include "core/outline/kerning_cleanup.h"
#include "core/common/text.h"

namespace quillora::ui {
namespace {

// Limit on the rows drawn in the pair list. Pairs beyond it are still counted in the heading and
// can be reached by narrowing the filter.
constexpr size_t kShownPairs = 400;

// "1 234 paires → 56 paires de groupes + 7 exceptions", each count with its word.
std::string compression_summary(Lang l, const KerningCompression& c) {
  return counted_format(tr(l, "{} {paire|paires} → {} {paire|paires} de groupes + {} {exception|exceptions}",
                           "{} {pair|pairs} → {} group {pair|pairs} + {} {exception|exceptions}"),
                        l, c.before, c.classes, c.exceptions);
}

// Returns null when no master has the current id, which callers must test. The pointer leads into
// the document's font, so it should not be held across an edit.
const Master* current_master(const AppState& s) {
  for (const Master& m : doc(s).font->masters)
    if (m.id == doc(s).current_master) return &m;
  return nullptr;
}

// The pair list of the frame: flattened and filtered once per generation,
// master and filter.
const FontInfoState::PairList& pair_list(AppState& s) {
  // The list lives in the window's state and the returned reference points there, so a later call
  // may change what it shows.
  FontInfoState::PairList& list = s.font_info.pairs;
  const std::string filter = normalized_filter(s.font_info.filter_text);
  // The cache holds only while all four keys agree. The normalized filter is compared, so adding a
  // space or changing the case of a letter in the field does not rebuild the list.
  if (list.document == doc(s).id && list.generation == s.edit_generation && list.master == doc(s).current_master &&
      list.filter == filter)
    return list;
  // Clears the old total and rows before the new keys go in. Without a current master the list
  // stays empty but is cached just the same.
  list = {};
  list.document = doc(s).id;
  list.generation = s.edit_generation;
  list.master = doc(s).current_master;
  list.filter = filter;
  if (const Master* m = current_master(s))
    for (const auto& [first, seconds] : m->kerning) {
      // The total is added up before filtering and so covers all pairs of the master, while the
      // rows below stop at kShownPairs.
      list.total += seconds.size();
      for (const auto& [second, value] : seconds)
        if (list.shown.size() < kShownPairs && pair_passes_filter(filter, first, second))
          list.shown.emplace_back(first, second, value);
    }
  return list;
}

// Names what a result was computed from: the document, the master and a fingerprint of its
// kerning. kerning_tools compares it with the stamp stored beside a result to tell whether that
// result still applies.
KerningToolStamp current_stamp(AppState& s) {
  return {doc(s).id, doc(s).current_master, kerning_fingerprint(*doc(s).font, doc(s).current_master)};
}

void cancel_task(FontInfoState& fi) {
  if (!fi.task) return;
  // The flag has to be raised before the reset, which gives up the access to the task's progress.
  // The task may hold either plan type, hence the visit.
  std::visit([](auto& t) { t.progress->cancel.store(true); }, fi.task->task);
  fi.task.reset();
}

// Starts the computation of the open tool and clears the request. It expects an open tool, since
// anything other than Proposal takes the compression branch; kerning_tools returns early when the
// tool is closed.
void start_tool_task(AppState& s) {
  FontInfoState& fi = s.font_info;
  // One slot serves both tools, so a task still running is cancelled before its place is taken.
  cancel_task(fi);
  const Lang l = s.lang;
  // The worker reads this Font object rather than the document's. The shared pointer captured by
  // the lambda keeps it alive even if the task is dropped in the meantime.
  auto copy = std::make_shared<const Font>(*doc(s).font);
  const std::string master = doc(s).current_master;
  // Taken in the same call as the copy, so the stamp describes exactly the kerning the worker will
  // read.
  const KerningToolStamp stamp = current_stamp(s);
  if (fi.tool == KerningTool::Proposal) {
    // A planner placed in the state replaces the standard one; if there is none, the call goes to
    // plan_kern_groups. The group planner receives the progress object.
    GroupPlanner planner = fi.group_planner;
    if (!planner)
      planner = [](const Font& f, const std::string& m, double t, TaskProgress& p) { return plan_kern_groups(f, m, t, &p); };
    const double threshold = fi.similarity_threshold;
    fi.task.emplace(KerningTask{fi.tool, stamp,
                                spawn_task<KernGroupPlan>(s.edit_generation, s.active,
                                                          tr(l, "Proposition des groupes", "Proposing groups"),
                                                          [=](TaskProgress& p) { return planner(*copy, master, threshold, p); })});
  } else {
    CompressionPlanner planner = fi.compression_planner;
    // The standard compression call is not given the progress object, so cancelling drops its
    // result rather than cutting the calculation short.
    if (!planner)
      planner = [](const Font& f, const std::string& m, double t, TaskProgress&) { return plan_kerning_compression(f, m, t); };
    // May adjust the tolerance to the em size of the font, so it must come before the value is
    // copied for the worker.
    follow_em(fi.compression_tolerance, fi.em_compression_tolerance, FontInfoState{}.compression_tolerance,
              em_scale(*doc(s).font), 1);
    const double tolerance = fi.compression_tolerance;
    // The lambda captures by value because it runs after this function has returned, when the
    // locals here no longer exist.
    fi.task.emplace(KerningTask{fi.tool, stamp,
                                spawn_task<KerningCompressionPlan>(s.edit_generation, s.active,
                                                                   tr(l, "Plan de compression", "Compression plan"),
                                                                   [=](TaskProgress& p) { return planner(*copy, master, tolerance, p); })});
  }
  // Cleared once the task stands, so one request starts one computation and not a new one on every
  // frame.
  fi.tool_request = false;
}

// Takes a finished result without waiting; results that no longer describe
// the font are dropped and a fresh computation is asked for.
void poll_tool_task(AppState& s) {
  FontInfoState& fi = s.font_info;
  if (!fi.task) return;
  // The interface would not draw again without input, and a finished result would go unnoticed.
  // Asking for a frame every tenth of a second keeps the polling going.
  if (s.gui) s.gui->request_repaint_after(0.1);
  // Copied out first, because the task and its stamp are gone after the reset below. The result is
  // stored with it even if the kerning has changed since; kerning_tools then drops it on the next
  // frame.
  const KerningToolStamp stamp = fi.task->stamp;
  if (auto* t = std::get_if<Task<KernGroupPlan>>(&fi.task->task)) {
    auto out = take_task_outcome(*t);
    if (out.kind == OutcomeKind::Pending) return;
    fi.task.reset();
    // A failed or cancelled run leaves the earlier proposals and their stamp as they were.
    if (out.kind == OutcomeKind::Done && !out.value->cancelled) {
      fi.proposed.clear();
      // New proposals start ticked, so ticks the user had removed are not carried over from the
      // list before.
      for (auto& g : out.value->proposals) fi.proposed.push_back({std::move(g), true});
      fi.proposed_stamp = stamp;
    }
  } else if (auto* c = std::get_if<Task<KerningCompressionPlan>>(&fi.task->task)) {
    auto out = take_task_outcome(*c);
    if (out.kind == OutcomeKind::Pending) return;
    fi.task.reset();
    if (out.kind == OutcomeKind::Done) {
      fi.plan = std::move(*out.value);
      fi.plan_stamp = stamp;
    } else if (!fi.plan) {
      // Without a plan and without a task kerning_tools would start the compression again on the
      // next frame, so a failure would repeat without end. Closing the tool stops that; with an
      // older plan at hand the panel stays open.
      fi.tool = KerningTool::Closed;
    }
  }
}

// The progress line of the running task; true while it runs.
bool computation_progress_line(AppState& s) {
  FontInfoState& fi = s.font_info;
  if (!fi.task) return false;
  // These are copies, so the progress object remains valid while the line is drawn, whichever kind
  // of task is running.
  const auto [name, progress, started] = std::visit(
      [](auto& t) { return std::make_tuple(t.name, t.progress, t.started); }, fi.task->task);
  // The call returns true when the user cancels; the function then reports that nothing runs any
  // more.
  if (progress_with_cancel(s.palette, s.lang, name, progress->done.load(), progress->total.load(), started)) {
    // Read before cancel_task, which empties the slot.
    const bool compression = fi.task->kind == KerningTool::Compression;
    cancel_task(fi);
    // Closes for the same reason as in poll_tool_task: an open compression tool with neither plan
    // nor task would start itself again.
    if (compression && !fi.plan) fi.tool = KerningTool::Closed;
    return false;
  }
  return true;
}

// A toggle of the row: opens its tool, or closes it when open; either way a
// fresh computation is asked for.
void tool_toggle(AppState& s, const std::string& text, const std::string& tooltip, KerningTool tool) {
  FontInfoState& fi = s.font_info;
  if (with_tooltip(choice_button(s.palette, text, fi.tool == tool), tooltip).clicked) {
    // A task already running is not touched here. If the tool closes, kerning_tools returns before
    // polling it; if the other tool opens, the new request cancels it.
    fi.tool = fi.tool == tool ? KerningTool::Closed : tool;
    fi.tool_request = true;
  }
}

void group_tools_row(AppState& s) {
  const Lang l = s.lang;
  tool_toggle(s, tr(l, "Proposer des groupes…", "Propose groups…"),
              tr(l,
                 "Propose des groupes gauche et droit d'après les composants (À suit A) et les profils des côtés "
                 "(lettres de même silhouette) ; à cocher avant d'appliquer.",
                 "Proposes left and right groups from components (À follows A) and side profiles (letters with the "
                 "same silhouette); tick before applying."),
              KerningTool::Proposal);
  ImGui::SameLine(0, 6);
  tool_toggle(s, tr(l, "Compresser en classes…", "Compress into classes…"),
              tr(l,
                 "Range les paires glyphe-glyphe sous les paires de groupes qui les couvrent ; les paires qui "
                 "s'écartent de la valeur commune restent en exceptions.",
                 "Moves glyph-glyph pairs under the group pairs that cover them; pairs that differ from the common "
                 "value stay as exceptions."),
              KerningTool::Compression);
}

// Shows the proposed groups with their ticks and applies the ticked ones. Running or outdated
// results stay visible but cannot be applied, which is what the two flags are for.
void proposal_panel(AppState& s, bool running, bool fresh) {
  FontInfoState& fi = s.font_info;
  const Lang l = s.lang;
  const Palette& p = s.palette;
  tiny_label(p, fmt::format("{} {}", fi.proposed.size(), tr(l, "GROUPES PROPOSÉS", "PROPOSED GROUPS")));
  ImGui::PushTextWrapPos(0);
  small_coloured_label(tr(l,
                          "D\xC2\xA0: côté droit du glyphe (premier de la paire, kern1) ; G\xC2\xA0: côté gauche "
                          "(second, kern2). Les groupes existants gardent leurs membres ; seuls les glyphes encore sans "
                          "groupe sont proposés.",
                          "R: right side of the glyph (first of the pair, kern1); L: left side (second, kern2). "
                          "Existing groups keep their members; only glyphs without a group yet are proposed."),
                       p.text_muted);
  ImGui::PopTextWrapPos();
  small_coloured_label(tr(l, "seuil de ressemblance (0 à 1)", "similarity threshold (0 to 1)"), p.text_muted);
  ImGui::SameLine(0, 6);
  // A new threshold only sets the request; kerning_tools picks it up on the next frame and
  // replaces the running computation.
  if (number_field("similarity", tr(l, "seuil de ressemblance (0 à 1)", "similarity threshold (0 to 1)"),
                   fi.similarity_threshold, 80, NumberStyle{0.005f, 0.0, 1.0, "%.3f"})
          .changed)
    fi.tool_request = true;
  ImGui::SameLine(0, 6);
  if (text_button(p, tr(l, "Tout", "All")).clicked)
    for (auto& g : fi.proposed) g.ticked = true;
  ImGui::SameLine(0, 6);
  if (text_button(p, tr(l, "Rien", "None")).clicked)
    for (auto& g : fi.proposed) g.ticked = false;
  const size_t ticked = static_cast<size_t>(std::count_if(fi.proposed.begin(), fi.proposed.end(), [](const auto& g) { return g.ticked; }));
  // The fresh flag also guarantees that proposed_stamp holds a value, which the code below
  // dereferences without a test.
  const bool enabled = ticked >= 1 && !running && fresh;
  if (accent_button(p, fmt::format("{} ({})", tr(l, "Appliquer", "Apply"), ticked), enabled).clicked && enabled) {
    // A plan is put together again from the ticked proposals alone. Master and fingerprint come
    // from the stamp, so they name the kerning the groups were computed from and not whatever is
    // current.
    KernGroupPlan plan;
    plan.master_id = fi.proposed_stamp->master;
    plan.fingerprint = fi.proposed_stamp->fingerprint;
    for (const auto& g : fi.proposed)
      if (g.ticked) plan.proposals.push_back(g.proposal);
    // Stays empty if the edit function is never run, in which case no status text is written.
    // Otherwise it holds the number of glyphs placed or an error to show.
    std::optional<Result<size_t>> placed;
    const bool changed = recorded_font_edit(s, [&](Font& f) { placed.emplace(apply_kern_groups(f, plan, s.lang)); },
                                            std::string(command_names::kKerningGroups.in(l)));
    (void)changed;
    if (placed && !*placed) s.status_text = placed->error();
    else if (placed)
      s.status_text = fmt::format("{} · {}",
                                  counted(ticked, {"groupe de crénage", "kerning group"},
                                          {"groupes de crénage", "kerning groups"}, l),
                                  counted(placed->value(), {"glyphe rangé", "glyph placed"},
                                          {"glyphes rangés", "glyphs placed"}, l));
    reset_cached_label(s);
    // The groups may have changed, so the remaining proposals are computed again, also after an
    // error.
    fi.tool_request = true;
  }
  ImGui::SameLine(0, 6);
  if (text_button(p, tr(l, "Fermer", "Close")).clicked) fi.tool = KerningTool::Closed;
  if (fi.proposed.empty() && !running)
    small_coloured_label(tr(l,
                            "Rien à proposer\xC2\xA0: chaque glyphe a déjà ses groupes, ou aucun côté ne ressemble à un "
                            "autre à ce seuil.",
                            "Nothing to propose: every glyph already has its groups, or no side resembles another at "
                            "this threshold."),
                         p.text_muted);
  bool any_existing = false;
  for (size_t i = 0; i < fi.proposed.size(); ++i) {
    any_existing = any_existing || !fi.proposed[i].proposal.existing_members.empty();
    // Goes on instead of leaving the loop: rows past 300 are not drawn, but they still count for
    // the star legend below.
    if (i >= 300) continue;
    // The index keeps the check boxes apart for ImGui even if two lines read the same.
    ImGui::PushID(static_cast<int>(i));
    check_box(p, proposal_line(l, fi.proposed[i].proposal), fi.proposed[i].ticked, kMonospaceTextSize);
    ImGui::PopID();
  }
  if (any_existing)
    small_coloured_label(tr(l, "* membre déjà dans le groupe", "* member already in the group"), p.text_muted);
}

// Fills text with spaces to a column width, on the left when right is true, so that numbers line
// up at their right edge. Text that is already wide enough is returned uncut.
std::string padded(const std::string& s, size_t width, bool right) {
  // Characters, not bytes.
  size_t chars = 0;
  // UTF-8 continuation bytes are left out of the count. A two-byte letter such as é counts as one,
  // so at width 3 it gets two spaces and not one.
  for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
  if (chars >= width) return s;
  return right ? std::string(width - chars, ' ') + s : s + std::string(width - chars, ' ');
}

// Shows the tolerance, the summary of the plan and its pairs, and applies the plan. Until a first
// plan exists only the tolerance and the hint about missing groups are drawn.
void compression_panel(AppState& s, bool running, bool fresh) {
  FontInfoState& fi = s.font_info;
  const Lang l = s.lang;
  const Palette& p = s.palette;
  tiny_label(p, tr(l, "COMPRESSION EN CLASSES", "COMPRESSION INTO CLASSES"));
  small_coloured_label(tr(l, "écart toléré sous une classe (unités)", "tolerated gap under a class (units)"), p.text_muted);
  ImGui::SameLine(0, 6);
  // As with the similarity threshold, a change only asks for a new plan, and the present one stays
  // in view until that arrives.
  if (number_field("tolerance", tr(l, "écart toléré sous une classe (unités)", "tolerated gap under a class (units)"),
                   fi.compression_tolerance, 80, NumberStyle{1, 0.0, 100.0, "%.0f"})
          .changed)
    fi.tool_request = true;
  const bool has_groups = std::any_of(doc(s).font->groups.begin(), doc(s).font->groups.end(), [](const auto& g) {
    // The prefix has 11 characters, so the size test admits names of at least that length. The
    // side digit is not compared, and groups of either side count.
    return g.first.size() > 10 && g.first.compare(0, 11, "public.kern") == 0;
  });
  if (!has_groups)
    small_coloured_label(tr(l,
                            "Aucun groupe de crénage\xC2\xA0: proposez d'abord des groupes, ou saisissez-les dans le "
                            "panneau Glyphe.",
                            "No kerning groups: propose groups first, or type them in the Glyph panel."),
                         p.text_muted);
  if (!fi.plan) return;
  const KerningCompression& c = fi.plan->counts;
  const std::string summary = compression_summary(l, c);
  ImGui::PushFont(interface_font(monospace(11)));
  small_coloured_label(counted_format(tr(l, "{} ({} {retirée|retirées}, {} après)", "{} ({} removed, {} after)"),
                                      l, summary, c.removed, c.after),
                       p.text);
  ImGui::PopFont();
  // Nothing to apply if the plan neither creates group pairs nor removes any. The plan must also
  // match the current kerning and no computation may be running.
  const bool enabled = c.classes + c.removed >= 1 && !running && fresh;
  if (accent_button(p, tr(l, "Appliquer", "Apply"), enabled).clicked && enabled) {
    std::optional<Result<KerningCompression>> done;
    // The edit works on a copy, independent of what happens to the plan in the window's state, and
    // uses the master stored in the plan.
    const KerningCompressionPlan plan = *fi.plan;
    recorded_font_edit(s, [&](Font& f) { done.emplace(apply_kerning_compression(f, plan.master_id, plan, s.lang)); },
                       std::string(command_names::kKerningCompression.in(l)));
    // As in proposal_panel, an empty value means the edit function did not run, and the status
    // text is left alone.
    if (done && !*done) s.status_text = done->error();
    else if (done)
      s.status_text = compression_summary(l, done->value());
    fi.tool_request = true;
  }
  ImGui::SameLine(0, 6);
  if (text_button(p, tr(l, "Fermer", "Close")).clicked) fi.tool = KerningTool::Closed;
  // States how many entries the limit of 200 leaves out: a list of 250 ends in an ellipsis and 50.
  // Shorter lists add nothing.
  const auto more = [&](size_t n) {
    if (n > 200) small_coloured_label(fmt::format("\xE2\x80\xA6 {}", n - 200), p.text_muted);
  };
  if (!fi.plan->class_pairs.empty()) {
    tiny_label(p, "CLASSES");
    for (size_t i = 0; i < fi.plan->class_pairs.size() && i < 200; ++i) {
      const auto& cp = fi.plan->class_pairs[i];
      small_coloured_label(padded(kerning_key_display(cp.first), 16, false) + " " + padded(kerning_key_display(cp.second), 16, false) +
                               " " + padded(metrics_number(cp.value), 6, true),
                           p.text);
    }
    more(fi.plan->class_pairs.size());
  }
  if (!fi.plan->exceptions.empty()) {
    tiny_label(p, tr(l, "EXCEPTIONS CONSERVÉES", "EXCEPTIONS KEPT"));
    for (size_t i = 0; i < fi.plan->exceptions.size() && i < 200; ++i) {
      const auto& e = fi.plan->exceptions[i];
      // The value of the class stands beside that of the exception, so the gap that kept the pair
      // out can be read from the line.
      small_coloured_label(fmt::format("{} {} {}   {} {}", padded(e.first, 16, false), padded(e.second, 16, false),
                                       padded(metrics_number(e.value), 6, true), tr(l, "classe", "class"),
                                       metrics_number(e.class_value)),
                           p.text);
    }
    more(fi.plan->exceptions.size());
  }
}

// Runs the tools once per frame in a fixed order: drop outdated results, start what is asked for,
// take a finished result, draw the progress, then the panel. Requests set by the panel are
// therefore served on the next frame.
void kerning_tools(AppState& s) {
  FontInfoState& fi = s.font_info;
  group_tools_row(s);
  if (fi.tool == KerningTool::Closed) return;
  // Taken once, so dropping old results and the fresh test further down judge by the same state.
  const KerningToolStamp now = current_stamp(s);
  // Results that describe another document, master or kerning are dropped.
  if (fi.tool == KerningTool::Proposal) {
    if (fi.proposed_stamp && !(*fi.proposed_stamp == now)) {
      fi.proposed.clear();
      fi.proposed_stamp.reset();
      // With a task under way no request is made. Its result is tested against its own stamp once
      // it is in, and a new run is asked for then if needed.
      if (!fi.task) fi.tool_request = true;
    }
  } else if (fi.plan_stamp && !(*fi.plan_stamp == now)) {
    // No request is needed here, since a missing plan without a task starts the compression in the
    // condition below.
    fi.plan.reset();
    fi.plan_stamp.reset();
  }
  // True after switching from one tool to the other while the first was still computing.
  const bool wrong_kind = fi.task && fi.task->kind != fi.tool;
  if (fi.tool_request || wrong_kind || (fi.tool == KerningTool::Compression && !fi.plan && !fi.task)) start_tool_task(s);
  poll_tool_task(s);
  const bool running = computation_progress_line(s);
  // Looked at again because both a failed task and a cancelled one may have closed the tool in the
  // two calls above.
  if (fi.tool == KerningTool::Closed) return;
  // A result just taken in may already be older than the kerning. It is then shown for this frame,
  // but its Apply button stays disabled.
  const bool fresh = fi.tool == KerningTool::Proposal ? fi.proposed_stamp && *fi.proposed_stamp == now
                                                      : fi.plan_stamp && *fi.plan_stamp == now;
  // The group makes the whole panel one item, so that the rectangle read after EndGroup encloses
  // it and the border can be drawn around it.
  ImGui::BeginGroup();
  ImGui::Indent(8);
  ImGui::Dummy(ImVec2(0, 6));
  if (fi.tool == KerningTool::Proposal) proposal_panel(s, running, fresh);
  else compression_panel(s, running, fresh);
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::Unindent(8);
  ImGui::EndGroup();
  ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                      ImGui::ColorConvertFloat4ToU32(ImVec4(s.palette.border.r / 255.f, s.palette.border.g / 255.f,
                                                                            s.palette.border.b / 255.f, 1)));
}

}  // namespace

// Draws the tab from top to bottom: adding a pair, filter and clean-up, the two tools, then the
// rows of the list. A missing current master leaves the heading without a name.
void kerning_tab(AppState& s) {
  FontInfoState& fi = s.font_info;
  const Lang l = s.lang;
  const Palette& p = s.palette;
  const Master* master = current_master(s);
  section_heading(
      p, std::string(tr(l, "PAIRES DE CRÉNAGE", "KERNING PAIRS")) + " \xE2\x80\x94 " + (master ? master->name : ""));
  ImGui::PushTextWrapPos(0);
  small_coloured_label(tr(l,
                          "Un nom précédé de @ désigne un groupe (côté droit du premier glyphe, côté gauche du "
                          "second). Le crénage se règle aussi dans la vue Édition\xC2\xA0: outil Texte, Alt + flèches.",
                          "A name starting with @ is a group (right side of the first glyph, left side of the second). "
                          "Kerning is also set in the Edit view: Text tool, Alt + arrows."),
                       p.text_muted);
  ImGui::PopTextWrapPos();
  text_field(p, "first", tr(l, "premier", "first"), fi.first_text, tr(l, "premier", "first"), proportional(kBodyTextSize), 110);
  ImGui::SameLine(0, 6);
  text_field(p, "second", "second", fi.second_text, "second", proportional(kBodyTextSize), 110);
  ImGui::SameLine(0, 6);
  if (text_button(p, tr(l, "Ajouter la paire", "Add pair")).clicked) {
    // The two fields are read with their side, so "@O" becomes a kern1 group in the first and a
    // kern2 group in the second.
    const std::string first = typed_kerning_key(fi.first_text, true), second = typed_kerning_key(fi.second_text, false);
    const std::string id = doc(s).current_master;
    // Both keys are required. The pair starts at -20 rather than 0, because setting a pair to 0 is
    // the way this tab deletes one.
    if (!first.empty() && !second.empty())
      recorded_font_edit(s, [&](Font& f) { set_kerning_pair(f, id, first, second, -20); });
  }
  ImGui::SameLine(0, 6);
  text_field(p, "filter", tr(l, "filtrer", "filter"), fi.filter_text, tr(l, "filtrer", "filter"), proportional(kBodyTextSize), 110);
  // Clean-up.
  const Response clean = with_tooltip(
      text_button(p, command_names::kCleanUpKerning.in(l)),
      tr(l,
         "Retire les paires à zéro, celles dont un glyphe ou un groupe n'existe plus, les exceptions égales à leur "
         "paire de groupes, et les paires plus petites que le seuil.",
         "Removes zero pairs, pairs whose glyph or group no longer exists, exceptions equal to their group pair, and "
         "pairs smaller than the threshold."));
  if (clean.clicked) {
    // Filled inside the edit function and read afterwards for the status text, so the message
    // reports what the clean-up counted.
    KernCleanCounts counts;
    const std::string id = doc(s).current_master;
    const double threshold = fi.clean_threshold;
    recorded_font_edit(s, [&](Font& f) { counts = clean_up_kerning(f, id, threshold); },
                       std::string(command_names::kCleanUpKerning.in(l)));
    s.status_text = clean_up_message(l, counts);
  }
  ImGui::SameLine(0, 6);
  small_coloured_label(tr(l, "seuil", "threshold"), p.text_muted);
  ImGui::SameLine(0, 6);
  number_field("clean-threshold", tr(l, "seuil", "threshold"), fi.clean_threshold, 70, NumberStyle{1, 0.0, 100.0, "%.0f"});
  kerning_tools(s);
  vertical_space(4);
  // Fetched after the rows above have acted, so the cache is checked against the state they leave
  // behind.
  const FontInfoState::PairList& list = pair_list(s);
  // Shows the number of pairs in the master, not the number that pass the filter.
  tiny_label(p, fmt::format("{} {}", list.total, tr(l, "PAIRES", "PAIRS")));
  // Only noted while the rows are drawn and carried out after the loop, so no pair disappears
  // while its row is still being built.
  std::optional<std::pair<std::string, std::string>> deletion;
  const std::string id = doc(s).current_master;
  // The rows edit copies: the list may be rebuilt by a change inside the loop.
  const auto shown = list.shown;
  for (const auto& row : shown) {
    const std::string& first = std::get<0>(row);
    const std::string& second = std::get<1>(row);
    const double stored = std::get<2>(row);
    // The separator keeps pairs apart whose names would run together: "a" with "bc" and "ab" with
    // "c" would otherwise share one id.
    ImGui::PushID((first + "\x1F" + second).c_str());
    const std::string df = kerning_key_display(first), ds = kerning_key_display(second);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::PushFont(interface_font(monospace(11)));
    // Text put straight into the draw list takes no room in the layout; the Dummy further down
    // reserves the 300 by 18 that both names cover.
    ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), df.c_str());
    ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + 150, at.y), ImGui::GetColorU32(ImGuiCol_Text), ds.c_str());
    ImGui::PopFont();
    {
      // Drawn text is no widget, so the two labels are recorded by hand with the same positions
      // and widths as on screen.
      RecordedWidget w;
      w.role = WidgetRole::Label;
      w.label = df;
      w.rect = rect_from_size({at.x, at.y}, 150, 18);
      record_widget(w);
      w.label = ds;
      w.rect = rect_from_size({at.x + 150, at.y}, 150, 18);
      record_widget(std::move(w));
    }
    ImGui::Dummy(ImVec2(300, 18));
    ImGui::SameLine(0, 6);
    // The field changes this copy; the font itself changes only through field_edit below.
    double value = stored;
    const Response r = number_field("value", std::string(tr(l, "Crénage", "Kerning")) + " " + df + " " + ds, value, 80,
                                    NumberStyle{1, std::nullopt, std::nullopt, "%g"});
    // A drag through zero never removes the pair: zero is skipped.
    if (r.changed && value == 0) {
      // The response is still handed on, with only its changed flag cleared, so field_edit sees
      // the rest of the interaction even while the value is zero.
      Response kept = r;
      kept.changed = false;
      field_edit(s, kept, [](Font&) {});
    } else {
      field_edit(s, r, [&](Font& f) { set_kerning_pair(f, id, first, second, value); });
    }
    ImGui::SameLine(0, 6);
    // The button reads the same on each row, so its description adds the names of the pair to tell
    // the rows apart.
    if (describe_response(text_button(p, "\xC3\x97"), std::nullopt,
                          std::string(tr(l, "Supprimer la paire", "Delete the pair")) + " " + df + " " + ds)
            .clicked)
      deletion.emplace(first, second);
    ImGui::PopID();
  }
  // A value of 0 removes the pair. This is the one place in the tab that passes zero on purpose.
  if (deletion) recorded_font_edit(s, [&](Font& f) { set_kerning_pair(f, id, deletion->first, deletion->second, 0); });
}

}  // namespace quillora::ui

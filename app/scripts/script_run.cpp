/*
 * Carries a script from its start to its effect on the font. request_script_run gathers what the
 * script may see and touch, hands the job to a worker and keeps the receiving end of the channel
 * in the scripts state, which holds one run at most. script_run_step then reads that channel: a
 * question becomes the pending dialog while the script's thread waits in script_ui_callback, and
 * the end removes the run before its failure or outcome is applied. The editor's text and its
 * waiting replacement are state of their own, apart from the run.
 */
#include "app/scripts/script_run.h"

#include <charconv>
#include <iostream>
#include <fmt/format.h>

#include "app/edit/editor_state.h"
#include "app/scripts/script_folders.h"
#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/shell/saving.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/common/text.h"
#include "core/model/glyph_set.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool run_english(const AppState& s) { return s.lang == Lang::En; }
void run_status(AppState& s, std::string text) { s.status_text = std::move(text); }

bool only_blank(std::string_view t) { return t.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

std::string_view without_trailing_blank(std::string_view t) {
  const auto end = t.find_last_not_of(" \t\r\n\f\v");
  return end == std::string_view::npos ? std::string_view() : t.substr(0, end + 1);
}

std::string_view without_blank_around(std::string_view t) {
  const auto a = t.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string_view::npos) return {};
  return without_trailing_blank(t.substr(a));
}

std::chrono::steady_clock::time_point script_now(const AppState& s) {
  return s.scripts.clock ? s.scripts.clock() : std::chrono::steady_clock::now();
}

// A whole number written with decimal digits only, after at most one "+".
std::optional<uint64_t> option_number(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // A number past 64 bits, such as 18446744073709551616, comes back with an error code and counts
  // as no number.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// A dialog message taken from the channel: answered from the prepared
// answers, or made the pending request.
void take_dialog(ScriptRun& run, ScriptDialog dialog) {
  // Each dialog uses up one prepared answer, a plain message included; once they run out, the user
  // is asked.
  if (!run.prepared_answers.empty()) {
    const std::string text = std::move(run.prepared_answers.front());
    run.prepared_answers.pop_front();
    dialog.reply.send(prepared_answer(dialog.request, text));
    return;
  }
  // Successive dialogs share the answer fields, so they are reset here; otherwise the text or
  // choice of the last question would show up in the new one.
  run.answer_text.clear();
  if (const auto* ask = std::get_if<lua::UiAsk>(&dialog.request); ask && ask->default_text && !ask->default_text->empty())
    run.answer_text = *ask->default_text;
  run.selected_option.reset();
  run.focus_answer = true;
  run.pending.emplace(PendingScriptDialog{std::move(dialog.request), std::move(dialog.reply)});
}

using RunEnd = std::variant<ScriptFailure, lua::ScriptOutcome>;

RunEnd run_end_of(ScriptJobResult result) {
  if (!result) return ScriptFailure{result.error(), {}};
  lua::ScriptOutcome outcome = std::move(*result);
  if (!outcome.ok()) return ScriptFailure{std::move(outcome.message), std::move(outcome.output), outcome.stopped};
  return outcome;
}

}  // namespace

std::string script_status_line(Lang lang, std::string_view name, std::string_view word) {
  return fmt::format("{}{} {}", name, tr(lang, "\xC2\xA0:", ":"), word);
}

bool request_script_run(AppState& s, std::string text, std::string name, std::deque<std::string> prepared_answers,
                        std::optional<fs::path> own_folder) {
  ScriptsState& sc = s.scripts;
  if (sc.script_run) {
    run_status(s, std::string(tr(s.lang, "Un script tourne déjà : attendez sa fin ou arrêtez-le (fenêtre Scripts).",
                                 "A script is already running: wait for it or stop it (Scripts window).")));
    return false;
  }
  auto [sender, receiver] = make_channel<ScriptMessage>();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  lua::ScriptContext context;
  context.script_name = name;
  const Font& font = *doc(s).font;
  for (std::size_t i : target_glyphs(s))
    if (i < font.glyphs.size()) context.selection.push_back(font.glyphs[i]->name);
  context.current_master = doc(s).current_master;
  if (own_folder) context.allowed_folders.push_back(*own_folder);
  context.allowed_folders.push_back(scripts_dir());
  context.allowed_folders.push_back(plugins_dir());
  // The script reads its own folders, and writes beside the document it edits only.
  if (doc(s).path && doc(s).path->has_parent_path()) {
    context.write_folders.push_back(lua::folder_holding(*doc(s).path));
    context.project_folder = context.write_folders.back();
  } else if (doc(s).read_from) {
    context.read_from = *doc(s).read_from;
  }
  context.stop_flag = stop;
  // The callback needs a sender of its own, since the first one is moved to the worker below. The
  // lambda is mutable because script_ui_callback takes the sender by non-const reference.
  context.dialog = std::make_shared<lua::DialogCallback>(
      [ui = Sender<ScriptMessage>(sender)](lua::UiRequest request, const lua::ScriptCancel&) mutable {
        return script_ui_callback(ui, std::move(request));
      });
  ScriptJob job{.font = font, .script = std::move(text), .context = std::move(context), .language = run_english(s) ? "en" : "fr"};
  auto started = sc.starter ? sc.starter(std::move(job), std::move(sender)) : start_script_worker(std::move(job), std::move(sender));
  if (!started) {
    show_error(s, started.error());
    return false;
  }
  // The edit generation and the document id are noted so that apply_script_outcome can tell
  // whether the result still fits what is open.
  ScriptRun run{.receiver = std::move(receiver), .name = std::move(name), .prepared_answers = std::move(prepared_answers),
                .started = script_now(s), .stop = std::move(stop), .generation = s.edit_generation, .document = doc(s).id};
  const std::string line = script_status_line(s.lang, run.name, tr(s.lang, "script en cours…", "script running…"));
  sc.script_run.emplace(std::move(run));
  run_status(s, line);
  return true;
}

bool run_script_file(AppState& s, const fs::path& path, std::deque<std::string> prepared_answers) {
  auto text = lua::read_script_file(path, s.lang);
  if (!text) {
    show_error(s, text.error().description);
    return false;
  }
  std::optional<fs::path> own;
  if (path.has_parent_path()) own = path.parent_path();
  return request_script_run(s, std::move(*text), lossy_text(path.filename().string()), std::move(prepared_answers), own);
}

lua::UiAnswer script_ui_callback(Sender<ScriptMessage>& run_channel, lua::UiRequest request) {
  auto [reply, answers] = make_channel<lua::UiAnswer>();
  if (!run_channel.send(ScriptDialog{std::move(request), std::move(reply)})) return lua::UiCancel{};
  request_repaint_from_any_thread();
  if (auto answer = answers.receive()) return std::move(*answer);
  return lua::UiCancel{};
}

lua::UiAnswer prepared_answer(const lua::UiRequest& request, const std::string& text) {
  if (text == "-") return lua::UiCancel{};
  if (std::holds_alternative<lua::UiAsk>(request)) return lua::UiText{text};
  if (const auto* choose = std::get_if<lua::UiChoose>(&request)) {
    // The number is tried before the text: with the options "2" and "1", the answer "1" picks the
    // first option, which reads "2". A number out of range, such as 3 here, falls through to the
    // comparison below and then to Cancel.
    if (const auto n = option_number(text); n && *n >= 1 && *n <= choose->items.size()) return lua::UiChoice{std::size_t(*n - 1)};
    for (std::size_t i = 0; i < choose->items.size(); ++i)
      if (choose->items[i] == text) return lua::UiChoice{i};
    return lua::UiCancel{};
  }
  return lua::UiOk{};
}

lua::UiAnswer dialog_escape_answer(const lua::UiRequest& request) {
  if (std::holds_alternative<lua::UiMessage>(request)) return lua::UiOk{};
  return lua::UiCancel{};
}

void script_run_step(AppState& s) {
  ScriptsState& sc = s.scripts;
  if (!sc.script_run) return;
  ScriptRun& run = *sc.script_run;
  // Messages are read only in this step, so frames must keep coming without user input for as long
  // as a run lasts.
  if (s.gui) s.gui->request_repaint_after(0.04);
  // The flag makes this happen once per run, so a window the user closes afterwards is not opened
  // again by the same run.
  if (!run.auto_opened && script_now(s) - run.started > 1s) {
    run.auto_opened = true;
    sc.scripts_window_open = true;
  }
  std::optional<RunEnd> end;
  // Prepared answers can let several messages through in one call, but a question to the user
  // stops the reading until it is answered; later messages stay in the channel.
  while (!run.pending && !end) {
    auto got = run.receiver.try_receive();
    if (got.status == ReceiveStatus::Empty) break;
    if (got.status == ReceiveStatus::Closed) {
      end = ScriptFailure{
          std::string(tr(s.lang, "le script s'est arrêté sans réponse", "the script stopped without answering")), {}};
    } else if (auto* finished = std::get_if<ScriptFinished>(&*got.value)) {
      end = run_end_of(std::move(finished->result));
    } else {
      take_dialog(run, std::move(std::get<ScriptDialog>(*got.value)));
    }
  }
  if (!end) return;
  // run refers into the state, so what is needed later is copied before the reset destroys it.
  // With the run gone before its result is applied, a new request is no longer refused.
  const std::string name = run.name;
  const uint64_t generation = run.generation, document = run.document;
  sc.script_run.reset();
  if (auto* failure = std::get_if<ScriptFailure>(&*end)) apply_script_failure(s, name, *failure);
  else apply_script_outcome(s, name, std::move(std::get<lua::ScriptOutcome>(*end)), generation, document);
}

void answer_script_dialog(AppState& s, lua::UiAnswer answer) {
  if (!s.scripts.script_run || !s.scripts.script_run->pending) return;
  // Moved out and cleared before the send: as long as pending is set, script_run_step takes no
  // further message.
  PendingScriptDialog pending = std::move(*s.scripts.script_run->pending);
  s.scripts.script_run->pending.reset();
  pending.reply.send(std::move(answer));
}

void stop_script(AppState& s) {
  if (!s.scripts.script_run) return;
  // Raised before the dialog is cancelled, so a script woken by that Cancel finds the flag already
  // set. The run itself stays, and new requests are refused, until its end comes through the
  // channel.
  s.scripts.script_run->stop->store(true);
  answer_script_dialog(s, lua::UiCancel{});
  run_status(s, std::string(tr(s.lang, "Arrêt du script demandé…", "Stopping the script…")));
}

void apply_script_failure(AppState& s, std::string_view name, const ScriptFailure& failure) {
  ScriptsState& sc = s.scripts;
  const bool stopped = failure.stopped;
  const std::string report = stopped ? std::string(tr(s.lang, "Script arrêté (bouton Arrêter) : rien n'est appliqué.",
                                                      "Script stopped (Stop button): nothing is applied."))
                                     : failure.message;
  sc.script_output = only_blank(failure.output) ? report : std::string(without_trailing_blank(failure.output)) + "\n" + report;
  sc.script_output_is_error = true;
  run_status(
      s, script_status_line(s.lang, name, stopped ? tr(s.lang, "arrêté", "stopped") : tr(s.lang, "erreur", "error")));
}

void apply_script_outcome(AppState& s, std::string_view name, lua::ScriptOutcome outcome, uint64_t generation,
                          uint64_t document) {
  ScriptsState& sc = s.scripts;
  const std::string text =
      only_blank(outcome.output) ? std::string(tr(s.lang, "(pas de sortie)", "(no output)")) : outcome.output;
  std::string_view word;
  // A changed font was worked out from the font as it stood at the start, so applying it now would
  // wipe edits made since or land in another document. An outcome without changes has nothing to
  // lose and shows its output as usual.
  if (outcome.changed && (s.edit_generation != generation || doc(s).id != document)) {
    sc.script_output =
        std::string(without_trailing_blank(text)) + "\n" +
        std::string(tr(s.lang, "La fonte a été modifiée pendant le script : son résultat est écarté. Relancez-le.",
                       "The font was modified while the script ran: its result is discarded. Run it again."));
    sc.script_output_is_error = true;
    word = tr(s.lang, "résultat écarté", "result discarded");
  } else if (outcome.changed && outcome.font) {
    // The step carries the script's name: the result comes in a later frame
    // than the action that started it.
    record_font_undo_labelled(s, std::string(name));
    *doc(s).font = std::move(*outcome.font);
    // The glyph index, the current master and the editor's tabs still describe the old font, so
    // they are brought in line once the new one is in place and before the document is marked as
    // edited.
    reindex_glyphs(*doc(s).font);
    // The script's font may no longer hold the master that was current; the first master then
    // takes over, or an empty id when there is none.
    if (!master_by_id(*doc(s).font, doc(s).current_master))
      doc(s).current_master = doc(s).font->masters.empty() ? std::string() : doc(s).font->masters.front().id;
    sync_tabs_with_font(doc(s).editor, *doc(s).font);
    mark_font_edited(s);
    touch(s);
    sc.script_output = text;
    sc.script_output_is_error = false;
    word = tr(s.lang, "fonte modifiée", "font modified");
  } else {
    sc.script_output = text;
    sc.script_output_is_error = false;
    word = tr(s.lang, "sans changement", "no change");
  }
  run_status(s, script_status_line(s.lang, name, word));
}

void refresh_script_list(AppState& s) {
  s.scripts.script_list = list_scripts(scripts_dir());
  s.scripts.script_list_loaded = true;
}

void replace_script_text(AppState& s, std::string text, std::optional<fs::path> file) {
  ScriptsState& sc = s.scripts;
  if (sc.script_editor_dirty) {
    sc.pending_replacement = ScriptsState::Replacement{std::move(text), std::move(file)};
    return;
  }
  sc.script_editor_text = std::move(text);
  sc.script_file = std::move(file);
  sc.script_editor_dirty = false;
  sc.pending_replacement.reset();
}

void confirm_script_replacement(AppState& s, bool replace) {
  // Taken out whatever the answer, so a refusal drops the waiting text and leaves the editor as it
  // was.
  auto pending = std::exchange(s.scripts.pending_replacement, std::nullopt);
  if (!replace || !pending) return;
  // Cleared first, or replace_script_text would see unsaved text and put the replacement back to
  // waiting.
  s.scripts.script_editor_dirty = false;
  replace_script_text(s, std::move(pending->text), std::move(pending->file));
}

// The order shows when requests meet: Run uses the text that Open left in the editor, which is
// still the old one if the replacement has to wait. Run together with Stop is refused while the
// stopped run has not yet ended.
void carry_out_script_requests(AppState& s, const ScriptWindowRequests& r) {
  ScriptsState& sc = s.scripts;
  if (r.stop) stop_script(s);
  if (r.open) {
    auto text = read_file(*r.open);
    if (text && unicode::is_valid_utf8(*text)) replace_script_text(s, std::move(*text), *r.open);
  }
  if (r.save) {
    const std::string proposed = sc.script_file ? sc.script_file->filename().string() : "script.lua";
    auto chosen = save_file_dialog(std::string(tr(s.lang, "Enregistrer le script", "Save the script")),
                                   {{"Lua", {"lua"}}}, (scripts_dir() / proposed).string());
    if (!chosen) {
      show_error(s, chosen.error());
    } else if (*chosen) {
      const fs::path path = **chosen;
      if (auto written = write_file_safely(path, sc.script_editor_text); !written) {
        show_error(s, written.error().description);
      } else {
        // Reached only after the write succeeded; a failed one leaves the text marked as unsaved
        // and its file as before.
        sc.script_file = path;
        sc.script_editor_dirty = false;
        refresh_script_list(s);
      }
    }
  }
  // Runs the editor's text as it stands, saved or not, with no own folder and no prepared answers.
  if (r.run) request_script_run(s, sc.script_editor_text, "Script", {}, std::nullopt);
}

void script_scenario_command(AppState& s, std::string_view line) {
  // Past the word "script" itself, then the next word.
  auto skip_blank = [](std::string_view t) {
    const auto a = t.find_first_not_of(" \t\r\n\f\v");
    return a == std::string_view::npos ? std::string_view() : t.substr(a);
  };
  auto next_word = [](std::string_view t) { return t.substr(0, t.find_first_of(" \t\r\n\f\v")); };
  std::string_view rest = skip_blank(line);
  // With "script tools/a.lua yes | 2", this drops "script" and leaves "tools/a.lua yes | 2"; the
  // next word is the path, which therefore cannot contain a blank, and " yes | 2" gives the
  // answers "yes" and "2".
  rest = skip_blank(rest.substr(next_word(rest).size()));
  const std::string_view first = next_word(rest);
  if (first.empty()) {
    std::cerr << tr(s.lang, "script : chemin, window ou stop attendu\n", "script: path, window or stop expected\n");
    return;
  }
  if (first == "stop") return stop_script(s);
  if (first == "window") {
    s.scripts.scripts_window_open = true;
    return;
  }
  std::deque<std::string> answers;
  const std::string_view after = rest.substr(first.size());
  // Without this test a bare path would yield one empty answer, and the first dialog would take it
  // instead of asking the user.
  if (!only_blank(after)) {
    std::size_t from = 0;
    while (true) {
      const auto bar = after.find('|', from);
      // Empty pieces are kept, since answers match dialogs by position: "a||b" gives "a", "" and
      // "b". Without a further bar the length is npos, so the piece runs to the end of the line.
      answers.emplace_back(without_blank_around(after.substr(from, bar == std::string_view::npos ? bar : bar - from)));
      if (bar == std::string_view::npos) break;
      from = bar + 1;
    }
  }
  run_script_file(s, fs::path(std::string(first)), std::move(answers));
}

}  // namespace quillora

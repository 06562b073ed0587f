/*
 * Plans, compiles and writes the files of a font export on a worker thread that reports back
 * through a channel. start_export freezes the font and the choices into an ExportJob, and
 * run_export walks the planned files, sending log lines and, last, a finished message. On the
 * interface side, export_frame_step and wait_for_export move those lines into the export state
 * until the finished message or a closed channel makes them drop the receiver. Both sides share
 * one TaskProgress, which carries the step count one way and the cancel flag the other. The
 * window's listing and the run both take their names from plan_export_files, so a change to naming
 * belongs there.
 */
#include "app/services/export_run.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <iostream>
#include <set>

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/gui_context.h"
#include "app/shell/saving.h"
#include "app/services/service_helpers.h"
#include "core/binary/woff.h"
#include "core/binary/woff2.h"
#include "core/fontbuild/otf_build.h"
#include "core/common/io_error_text.h"
#include "core/common/text.h"
#include "core/formats/ufo/ascii_fold.h"
#include "core/glyphdata/cursive.h"
#include "core/formats/ufo/ufo_kept.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/model/font.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/thread.h"
#include "core/stroke/inking.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

constexpr const char* kInterruptedFr = "! export interrompu : erreur interne";
constexpr const char* kInterruptedEn = "! export interrupted: internal error";


// One file's line of the log: "! ", the file's name, the separator, a space
// and what befell the file.
std::string file_line(std::string_view name, std::string_view message, Lang lang) {
  return fmt::format("! {}{} {}", name, name_separator(lang), message);
}

// Runs on the worker thread. The repaint request matters because the log is drained by the
// per-frame step, which needs a frame to run in.
void send_line(Sender<ExportMessage>& sender, std::string line) {
  sender.send(ExportMessage{false, std::move(line)});
  request_repaint_from_any_thread();
}

// The size test must come first: with a shorter string the unsigned subtraction would wrap and
// substr would throw.
bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The file's index points into the instances or masters of this same font, so the plan and the
// font must not be separated. The variable font and the reduced single-master font go through
// different builders from the instances.
BuildResult compile_planned(const Font& font, const ExportFile& file, const BuildContext& build) {
  switch (file.source) {
    case ExportFile::Source::Variable: return compile_ttf(font, build);
    case ExportFile::Source::Instance: {
      const Instance& instance = font.instances[file.index];
      return file.otf ? compile_instance_otf(font, instance, build) : compile_instance_ttf(font, instance, build);
    }
    case ExportFile::Source::Master: {
      const Font reduced = font_for_master(font, font.masters[file.index].id);
      return file.otf ? compile_otf(reduced, build) : compile_with_color(reduced, build);
    }
    // Web copies have no outlines of their own to compile; run_export passes over them before
    // calling here.
    case ExportFile::Source::Web: break;
  }
  return Failure<std::string>{std::string("?")};
}

// The web copies planned for the file at `source`, each packed from the
// bytes just written, written whole and logged on its own line.
void write_web_copies(const ExportJob& job, Sender<ExportMessage>& sender, size_t source, const Bytes& bytes) {
  // A web entry's index is a position in job.files, so the list must keep its order and length
  // between planning and this scan.
  for (const ExportFile& web : job.files) {
    if (web.source != ExportFile::Source::Web || web.index != source) continue;
    if (job.progress->cancelled()) return;
    // Skipped entries log their line without a step, since start_export leaves them out of the
    // total.
    if (web.skipped) {
      send_line(sender, *web.skipped);
      continue;
    }
    job.progress->step();
    const ByteView sfnt(bytes.data(), bytes.size());
    auto packed = web.woff2 ? write_woff2(sfnt, job.choices.lang) : write_woff(sfnt, job.choices.lang);
    // A copy that cannot be packed or written costs only itself: the loop goes on to the next one.
    if (!packed) {
      send_line(sender, file_line(web.name, packed.error(), job.choices.lang));
      continue;
    }
    const auto written = write_file_safely(
        job.folder / web.name, std::string_view(reinterpret_cast<const char*>(packed->data()), packed->size()));
    if (!written) {
      send_line(sender, file_line(web.name, io_error_text(written.error(), job.choices.lang), job.choices.lang));
      continue;
    }
    send_line(sender, written_file_line(web.name, packed->size(), job.choices.lang));
  }
}

// One compiled file: counted, hinted when asked, written whole, logged, then
// its web copies.
void finish_exported_file(const ExportJob& job, Sender<ExportMessage>& sender, size_t index,
                          BuildResult compiled) {
  const ExportFile& file = job.files[index];
  // Counted before the outcome is known, so a file that fails to build still moves the progress
  // on.
  job.progress->step();
  // Glyphs whose brush inking fell back to the offset outline: they are in
  // the file, overlaps unmerged, and a failed build names them too.
  const std::vector<std::string>& fallen = compiled ? compiled->ink_fallbacks : compiled.error().ink_fallbacks;
  if (!fallen.empty())
    send_line(sender, file_line(file.name,
                                fmt::format("{} {} {}", fmt::join(fallen, " "),
                                            counted_word(fallen.size(), {"exporté", "exported"}, {"exportés", "exported"},
                                                         job.choices.lang),
                                            tr(job.choices.lang,
                                               "sans fusion des chevauchements (contours superposés, l’union a échoué)",
                                               "without merging overlaps (overlapping contours, the union failed)")),
                                job.choices.lang));
  // A build the cancel stopped: the end of the run says so.
  if (!compiled && job.progress->cancelled()) return;
  // Returning here also drops the web copies of this file, as there are no bytes to pack.
  if (!compiled) {
    send_line(sender, file_line(file.name, compiled.error().message, job.choices.lang));
    return;
  }
  // Takes the byte buffer out of the result; the rest of it stays in place for build_notes further
  // down.
  Bytes bytes = std::move(compiled->bytes);
  // Decided by the planned name: "Sans-Bold.ttf" is hinted, "Sans-Bold.otf" and
  // "Sans-Variable.ttf" are not.
  if (job.hinting && ends_with(file.name, ".ttf") && !ends_with(file.name, "-Variable.ttf")) {
    auto hinted = autohint_ttf(bytes, job.hint, AutohintRun{.cancel = &job.progress->cancel, .lang = job.choices.lang});
    // Tested before the result is looked at, so that a cancelled hinting run neither logs an error
    // nor writes the file unhinted.
    if (job.progress->cancelled()) return;
    // A hinting failure is not fatal: the line is logged and the unhinted bytes are written.
    if (hinted) bytes = std::move(*hinted);
    else send_line(sender, file_line("hinting " + file.name, hinted.error(), job.choices.lang));
  }
  const auto written = write_file_safely(job.folder / file.name,
                                         std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written) {
    send_line(sender, file_line(file.name, io_error_text(written.error(), job.choices.lang), job.choices.lang));
    return;
  }
  send_line(sender, written_file_line(file.name, bytes.size(), job.choices.lang));
  for (const std::string& note : build_notes(*compiled, job.choices.lang))
    send_line(sender, file_line(file.name, note, job.choices.lang));
  // Comes last so that the copies pack the very bytes on disk, hinting included, and exist only
  // when the font file itself was written.
  write_web_copies(job, sender, index, bytes);
}

}  // namespace

bool export_variable_possible(const Font& font) { return !font.axes.empty() && font.masters.size() >= 2; }

// Compares file stems, not raw names, because two different names can reduce to one stem. With
// family "Sans" and an exported instance "Bold" of that family, master "Bold" becomes
// "Bold-Master"; if the instance belongs to another family, the master keeps "Bold".
std::string master_file_stem(const Font& font, const std::string& master_name, bool instances_exported) {
  std::string stem = ascii_file_stem(master_name);
  // Only an instance of the font's own family writes the file the master would.
  if (instances_exported)
    for (const Instance& i : font.instances)
      if (ascii_file_stem(i.name) == stem && instance_family_name(font, i) == font.info.family) return stem + "-Master";
  return stem;
}

// Order carries meaning here: variable font, instances, masters, then web copies. When two entries
// want one name, the earlier one gets it.
std::vector<ExportFile> plan_export_files(const Font& font, const ExportChoices& c) {
  const std::string stem = ascii_file_stem(font.info.family);
  // Written as two exclusions so that OutlineKind::Both turns both flags on.
  const bool ttf = c.outlines != OutlineKind::PostScript, otf = c.outlines != OutlineKind::TrueType;
  std::vector<ExportFile> files;
  // The variable font is planned as TrueType whatever the outline choice.
  if (c.variable) files.push_back({ExportFile::Source::Variable, 0, false, stem + "-Variable.ttf", std::nullopt});
  std::set<std::string> instance_stems;
  if (c.instance_files)
    for (size_t i = 0; i < font.instances.size(); ++i) {
      const std::string style = ascii_file_stem(font.instances[i].name);
      // An instance of a second family of the source is named after that family.
      const std::string family = instance_family_name(font, font.instances[i]);
      const std::string own = family == font.info.family ? stem : ascii_file_stem(family);
      // Only instances whose files start with the font's own stem can collide with a master file,
      // since master files always start with that stem.
      if (own == stem) instance_stems.insert(style);
      if (ttf) files.push_back({ExportFile::Source::Instance, i, false, own + "-" + style + ".ttf", std::nullopt});
      if (otf) files.push_back({ExportFile::Source::Instance, i, true, own + "-" + style + ".otf", std::nullopt});
    }
  if (c.master_files)
    for (size_t m = 0; m < font.masters.size(); ++m) {
      std::string style = master_file_stem(font, font.masters[m].name, c.instances_exported);
      // Instance files written from a font that cannot be variable still own
      // their names: the master steps aside as well.
      if (instance_stems.count(style)) style += "-Master";
      if (ttf) files.push_back({ExportFile::Source::Master, m, false, stem + "-" + style + ".ttf", std::nullopt});
      if (otf) files.push_back({ExportFile::Source::Master, m, true, stem + "-" + style + ".otf", std::nullopt});
    }
  // Fixed before web entries are appended, so the loops below never make a web copy of a web copy.
  const size_t fonts = files.size();
  for (bool woff2 : {false, true}) {
    if (!(woff2 ? c.woff2 : c.woff)) continue;
    for (size_t i = 0; i < fonts; ++i) {
      const std::string& name = files[i].name;
      // With both kinds, "Sans-Bold.ttf" and "Sans-Bold.otf" would claim the same
      // "Sans-Bold.woff"; only the first is packed.
      if (c.outlines == OutlineKind::Both && !ends_with(name, ".ttf")) continue;
      // The name reference points into the vector being grown. It is read only while the new entry
      // is built, before push_back can reallocate, and is fetched again on the next turn.
      // "Sans-Bold.ttf" gives "Sans-Bold.woff" or "Sans-Bold.woff2".
      files.push_back({ExportFile::Source::Web, i, false, name.substr(0, name.rfind('.')) + (woff2 ? ".woff2" : ".woff"),
                       std::nullopt, woff2});
    }
  }
  // Losers of a clash are marked, not erased: erasing would shift positions and break the indexes
  // held by web entries. A skipped font's web copies repeat an earlier name too, so they are
  // marked as well.
  std::set<std::string> taken;
  for (ExportFile& f : files)
    if (!taken.insert(f.name).second)
      f.skipped =
          file_line(f.name, tr(c.lang, "nom déjà pris par un autre fichier de cet export, fichier non écrit",
                               "name already taken by another file of this export, file not written"), c.lang);
  return files;
}

ExportChoices export_choices(const ExportState& x, const Font& font, Lang lang) {
  const bool possible = export_variable_possible(font);
  // A ticked variable box counts only if the font can vary. The fourth value needs a font that can
  // vary and has instances, so it may be false while instance_files is true; plan_export_files
  // handles that difference.
  ExportChoices c{x.variable && possible, x.static_instances, x.static_masters,
                  x.static_instances && possible && !font.instances.empty(), x.outlines, lang};
  c.woff = x.woff;
  c.woff2 = x.woff2;
  return c;
}

const ExportReports& export_reports(ExportState& x, const Font& font, uint64_t generation) {
  ExportReports& r = x.reports;
  // The cache key is the font's address plus its edit generation, so an edit that leaves the
  // generation unchanged would keep the old warnings.
  if (r.filled && r.font == &font && r.generation == generation) return r;
  // Replacing the whole record empties the lists before they are refilled.
  r = ExportReports{&font, generation, true};
  r.open_contours = open_contour_glyphs(font);
  if (font.masters.size() >= 2)
    // Only the names are kept: the reasons' language does not matter.
    for (auto& problem : interpolation_problems(font, Lang::Fr)) r.non_interpolable.push_back(std::move(problem.first));
  r.stale_anchors = stale_connection_anchors(font);
  return r;
}

const std::optional<std::filesystem::path>& export_autohinter(ExportState& x) {
  // Two optionals are nested: the outer one says the lookup was done, the inner one whether it
  // found a program. A failed lookup is thus remembered too, until export_frame_step resets the
  // outer one.
  if (!x.autohinter) x.autohinter = find_ttfautohint();
  return *x.autohinter;
}

ExportListing export_listing(const ExportState& x, const Font& font) {
  ExportListing listing;
  // The language affects only the text of skipped lines, and here only their presence is tested.
  for (ExportFile& f : plan_export_files(font, export_choices(x, font, Lang::Fr))) {
    if (!f.skipped) {
      listing.names.push_back(std::move(f.name));
      continue;
    }
    auto& clashes = listing.clashes;
    // The count covers the files left out, not the one written: three files named "Sans-Bold.ttf"
    // give one entry in names and a clash of 2. A linear search keeps the clashes in order of
    // first appearance.
    const auto it = std::find_if(clashes.begin(), clashes.end(), [&](const auto& c) { return c.first == f.name; });
    if (it == clashes.end()) clashes.emplace_back(f.name, 1);
    else ++it->second;
  }
  if (x.sources) listing.names.push_back(ascii_file_stem(font.info.family) + "-sources/");
  return listing;
}

std::vector<std::string> export_file_names(const ExportState& x, const Font& font) {
  return export_listing(x, font).names;
}

std::string shown_export_files(const std::vector<std::string>& names) {
  std::string line;
  for (size_t i = 0; i < std::min<size_t>(names.size(), 8); ++i) line += (i ? "  " : "") + names[i];
  // Ten names show the first eight and then "+2"; exactly eight show no suffix.
  if (names.size() > 8) line += fmt::format(" \xE2\x80\xA6 +{}", names.size() - 8);
  return line;
}

std::optional<std::string> export_report_line(const AppState& s) {
  if (!s.export_state.open || !doc(s).font) return std::nullopt;
  return fmt::format("{}{}", tr(s.lang, "export fichiers : ", "export files: "),
                     fmt::join(export_file_names(s.export_state, *doc(s).font), " "));
}

std::string display_path(const std::filesystem::path& path, const std::filesystem::path& profile) {
  std::string text = path.string();
  if (!profile.empty()) {
    // Walks both paths part by part instead of comparing text, so profile "/home/u" does not match
    // "/home/user2/fonts".
    auto p = path.begin(), q = profile.begin();
    while (q != profile.end() && !q->empty() && p != path.end() && *p == *q) ++p, ++q;
    // A trailing separator of the profile leaves an empty last part.
    if (q != profile.end() && q->empty()) ++q;
    // True only when every part of the profile was matched: "/home/u/fonts" under "/home/u"
    // becomes "~/fonts", and the profile itself becomes "~".
    if (q == profile.end()) {
      std::filesystem::path rest;
      for (; p != path.end(); ++p)
        if (!p->empty()) rest /= *p;
      text = rest.empty() ? std::string("~") : "~/" + rest.string();
    }
  }
  // Counting and cutting in code points keeps the cut from splitting a multi-byte UTF-8 character.
  // A text of 60 loses 6 in the middle: 24 and 30 are kept around the ellipsis.
  const std::u32string chars = unicode::utf8_to_utf32(text);
  if (chars.size() <= 56) return text;
  return unicode::utf32_to_utf8(chars.substr(0, 24)) + "\xE2\x80\xA6" +
         unicode::utf32_to_utf8(chars.substr(chars.size() - 30));
}

std::string display_path(const std::filesystem::path& path) { return display_path(path, user_profile_dir()); }

std::string written_file_line(const std::string& name, size_t bytes, Lang lang) {
  const float kb = float(bytes) * (1.0f / 1024.0f);
  // nearbyint follows the current rounding mode, so it is set first. Ties then go to even: 2560
  // bytes is 2.5 and shows 2, 3584 bytes is 3.5 and shows 4.
  std::fesetround(FE_TONEAREST);
  return fmt::format("{}  ({}\xC2\xA0{})", name, (long long)std::nearbyint(kb), tr(lang, "ko", "KB"));
}

namespace {

// Every target of the run that exists and is not a regular file (a folder, a
// symbolic link, a named pipe, a device), each named with the reason on its
// line; the sources' folder when it is a link or no folder. Checked before
// the first file is written, so that such a target stops the whole run, as
// the safe write refuses it for one file.
std::vector<std::string> refused_export_targets(const ExportJob& job) {
  std::vector<std::string> refused;
  for (const ExportFile& file : job.files) {
    // A skipped file is not going to be written, so its target cannot hold up the run.
    if (file.skipped) continue;
    if (auto checked = refuse_unwritable_target(job.folder / file.name); !checked)
      refused.push_back(file_line(file.name, io_error_text(checked.error(), job.choices.lang), job.choices.lang));
  }
  if (job.sources) {
    const std::string name = ascii_file_stem(job.font->info.family) + "-sources";
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is seen as a link. A folder that
    // does not exist yet passes both tests below.
    const auto status = std::filesystem::symlink_status(job.folder / name, ec);
    if (!ec && status.type() == std::filesystem::file_type::symlink)
      refused.push_back(file_line(name, io_error_text(io_error(IoErrorKind::SymbolicLink, {}), job.choices.lang), job.choices.lang));
    else if (!ec && std::filesystem::exists(status) && status.type() != std::filesystem::file_type::directory)
      refused.push_back(
          file_line(name, tr(job.choices.lang, "ce n’est pas un dossier : il n’est pas remplacé",
                             "it is not a folder: it is not replaced"), job.choices.lang));
  }
  return refused;
}

}  // namespace

void run_export(ExportJob job, Sender<ExportMessage> sender) {
  // The builders take their message language from the build context, which start_export leaves
  // unset.
  job.build.lang = job.choices.lang;
  if (const std::vector<std::string> refused = refused_export_targets(job); !refused.empty()) {
    for (const std::string& line : refused) send_line(sender, line);
    send_line(sender, tr(job.choices.lang, "! export refusé : aucun fichier n’a été écrit.",
                         "! export refused: no file was written."));
    // The finished message is needed on this early exit too; without it the receiving side would
    // find the channel closed and log an interrupted export.
    sender.send(ExportMessage{true, {}});
    request_repaint_from_any_thread();
    return;
  }
  for (size_t i = 0; i < job.files.size(); ++i) {
    const ExportFile& file = job.files[i];
    // Leaves the loop without returning, so the cancel line and the finished message below are
    // still sent.
    if (job.progress->cancelled()) break;
    if (file.source == ExportFile::Source::Web) continue;  // written with the file it packs
    if (file.skipped) {
      send_line(sender, *file.skipped);
      continue;
    }
    finish_exported_file(job, sender, i, compile_planned(*job.font, file, job.build));
  }
  if (job.sources && !job.progress->cancelled()) {
    job.progress->step();
    const std::string stem = ascii_file_stem(job.font->info.family);
    auto written = write_ufo_sources(*job.font, job.folder / (stem + "-sources"), {.lang = job.choices.lang});
    send_line(sender, written ? written->string() : file_line("sources", written.error(), job.choices.lang));
  }
  // Asked once after both stages, so a cancel during the fonts or the sources gives a single line.
  if (job.progress->cancelled())
    send_line(sender, tr(job.choices.lang, "! export annulé : les fichiers déjà écrits restent dans le dossier.",
                         "! export cancelled: the files already written stay in the folder."));
  // Must be the last send: the receiver is dropped on this message, and a line sent after it would
  // be lost.
  sender.send(ExportMessage{true, {}});
  request_repaint_from_any_thread();
}

void start_export(AppState& s) {
  ExportState& x = s.export_state;
  if (x.running()) {
    s.status_text = tr(s.lang, "Un export est déjà en cours : attendez sa fin ou annulez-le.",
                       "An export is already running: wait for its end or cancel it.");
    return;
  }
  if (!x.folder || !doc(s).font) return;
  const std::string& family = doc(s).font->info.family;
  // Catches an empty name as well as one made only of blanks, because both give npos.
  if (family.find_first_not_of(" \t\r\n") == std::string::npos) {
    show_error(s, tr(s.lang, "Donnez un nom de famille à la fonte (Infos de fonte, Ctrl+I) avant de l’exporter.",
                     "Give the font a family name (Font Info, Ctrl+I) before exporting it."));
    return;
  }
  // Has to precede the copy below, which fixes the font as it stands at that moment.
  revert_filter_preview(s);
  ExportJob job;
  // The worker gets its own immutable copy, so edits made during the run do not reach it and need
  // no lock.
  job.font = std::make_shared<const Font>(*doc(s).font);
  job.folder = *x.folder;
  if (doc(s).path) job.build.project_folder = doc(s).path->parent_path();
  // Choices and plan are made from the job's copy, the one whose instances and masters the planned
  // indexes will address.
  job.choices = export_choices(x, *job.font, s.lang);
  job.files = plan_export_files(*job.font, job.choices);
  job.sources = x.sources;
  job.hinting = x.autohint && find_ttfautohint().has_value();
  job.hint = x.hint;
  job.progress = std::make_shared<TaskProgress>();
  // A raw pointer into the shared TaskProgress; the job's shared_ptr keeps it valid for as long as
  // the build uses it.
  job.build.cancel = &job.progress->cancel;
  x.worker.reset();  // the thread of an earlier run, ended already
  // Units match the step calls of the run: one per file not skipped, web copies included, and one
  // for the sources. Two fonts with a WOFF copy each, plus sources, make 5.
  uint64_t total = job.sources ? 1 : 0;
  for (const ExportFile& f : job.files) total += f.skipped ? 0 : 1;
  // Keeps the total above zero when there is nothing to write, so a fraction of it is always
  // defined.
  job.progress->total = std::max<uint64_t>(total, 1);
  x.log.clear();
  auto channel = make_channel<ExportMessage>();
  auto& sender = channel.first;
  x.receiver.emplace(std::move(channel.second));
  // The state and the worker record take their shares of the progress before the job is moved into
  // the thread's closure.
  x.progress = job.progress;
  x.started = std::chrono::steady_clock::now();
  auto worker = std::make_unique<ExportWorker>();
  worker->progress = job.progress;
  auto thread = Thread::spawn("", 0, [job = std::move(job), sender = std::move(sender)]() mutable {
    run_export(std::move(job), std::move(sender));
  });
  // The worker holds the only sender now: a thread that could not start, or
  // one that ends without the end message, closes the channel.
  sender = Sender<ExportMessage>(nullptr);
  // If the thread did not start, the worker record is dropped and the next drain finds the closed
  // channel and logs the interruption.
  if (thread) {
    worker->thread.emplace(std::move(*thread));
    x.worker = std::move(worker);
  }
}

void drain_export_lines(AppState& s) {
  ExportState& x = s.export_state;
  auto take = [&](std::string line) {
    // Echo is turned on by a scripted request and repeats the log on standard error.
    if (x.echo) std::cerr << "\texport" << tr(s.lang, " : ", ": ") << line << '\n';
    x.log.push_back(std::move(line));
  };
  while (x.receiver) {
    auto got = x.receiver->try_receive();
    // Nothing waiting, but the run is still going: the receiver is kept for the next frame.
    if (got.status == ReceiveStatus::Empty) return;
    if (got.status == ReceiveStatus::Closed) {
      take(tr(s.lang, kInterruptedFr, kInterruptedEn));
      x.receiver.reset();
      x.progress.reset();
      return;
    }
    // The finished message only ends the run; its line is not logged.
    if (got.value->finished) {
      x.receiver.reset();
      x.progress.reset();
      return;
    }
    take(std::move(got.value->line));
  }
}

void wait_for_export(AppState& s) {
  ExportState& x = s.export_state;
  while (x.receiver) {
    // Waits in slices of 200 ms; a slice with no message comes back as Empty and the loop waits
    // again.
    auto got = x.receiver->receive_for(std::chrono::milliseconds(200));
    if (got.status == ReceiveStatus::Empty) continue;
    if (got.status == ReceiveStatus::Value) {
      // Put it back through the ordinary road: one message at a time.
      if (got.value->finished) {
        x.receiver.reset();
        x.progress.reset();
        return;
      }
      if (x.echo) std::cerr << "\texport" << tr(s.lang, " : ", ": ") << got.value->line << '\n';
      x.log.push_back(std::move(got.value->line));
      continue;
    }
    // Reached when the channel closed without a finished message. The drain logs the interruption
    // and drops the receiver, which ends this loop.
    drain_export_lines(s);
  }
}

std::optional<std::filesystem::path> default_export_folder(const AppState& s) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const ExportState& x = s.export_state;
  if (x.folder && fs::is_directory(*x.folder, ec)) return x.folder;
  // The error_code overload makes a missing or unreadable path count as unusable instead of
  // throwing.
  auto usable = [&](const fs::path& p) { return !p.empty() && fs::is_directory(p, ec) && folder_is_writable(p); };
  if (!s.settings.export_dir.empty() && usable(s.settings.export_dir)) return fs::path(s.settings.export_dir);
  if (doc(s).path && usable(doc(s).path->parent_path())) return doc(s).path->parent_path();
  fs::path downloads = downloads_dir();
  // Resolves links when it can; on failure the path stays as given and the test below decides.
  if (auto canonical = fs::canonical(downloads, ec); !ec) downloads = canonical;
  if (usable(downloads)) return downloads;
  const fs::path profile = user_profile_dir();
  if (profile.empty()) return std::nullopt;
  return profile;
}

void export_frame_step(AppState& s) {
  ExportState& x = s.export_state;
  // Done before the window test, so a run keeps being logged and ended after the window is closed.
  drain_export_lines(s);
  if (!x.open) {
    // Makes the next opening compute its defaults afresh.
    x.initialised = false;
    return;
  }
  // Without a font the defaults stay pending until a frame has one.
  if (!x.initialised && doc(s).font) {
    x.autohinter.reset();
    const bool possible = export_variable_possible(*doc(s).font);
    // A font that can vary starts with the variable file, plus its instances if it has some;
    // another font starts with its masters.
    x.variable = possible;
    x.static_instances = possible && !doc(s).font->instances.empty();
    x.static_masters = !possible;
    x.sources = false;
    x.folder = default_export_folder(s);
    x.log.clear();
    x.initialised = true;
  }
  // Handled after the defaults so that its folder and options override them; the exchange empties
  // the slot, so a request runs once.
  if (auto request = std::exchange(x.pending_request, std::nullopt)) {
    if (request->folder) x.folder = request->folder;
    x.autohint = request->hint;
    x.static_masters = true;
    x.echo = true;
    std::cerr << tr(s.lang, "export : dossier ", "export: folder ") << (x.folder ? x.folder->string() : std::string()) << '\n';
    start_export(s);
  }
  // Keeps frames coming while a run is on, about ten a second, even if no message arrives.
  if (x.running() && s.gui) s.gui->request_repaint_after(0.1);
}

void open_export_window(AppState& s) { s.export_state.open = true; }

void export_command(AppState& s, const std::vector<std::string>& words) {
  std::vector<std::string> folder_words = words;
  ExportRequest request;
  if (!folder_words.empty() && folder_words.back() == "hint") {
    request.hint = true;
    folder_words.pop_back();
  }
  std::string folder;
  // Rejoins the words with single spaces: "My", "Fonts", "hint" give folder "My Fonts" with
  // hinting on. "hint" alone leaves the folder unset, and the default one is used.
  for (const auto& w : folder_words) folder += (folder.empty() ? "" : " ") + w;
  if (!folder.empty()) request.folder = std::filesystem::path(folder);
  s.export_state.open = true;
  // Forces the defaults to be recomputed before the request is applied, even when the window was
  // already open.
  s.export_state.initialised = false;
  s.export_state.pending_request = request;
}

}  // namespace quillora

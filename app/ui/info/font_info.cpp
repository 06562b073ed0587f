// The frame of the Font info window, its tab row, the names tab, the
// instances tab, the features tab, the colours tab and the font card.
#include "app/ui/info/font_info.h"
#include "app/ui/placement.h"

#include "app/commands/command_names.h"

#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/shell/app_state.h"
#include "app/shell/font_facts.h"
#include "app/ui/info/info_texts.h"
#include "app/ui/info/sections.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/widgets.h"
#include "core/features/feature_assembly.h"
#include "core/fontbuild/font_build.h"

namespace quillora::ui {
namespace {

// Draws the Font info window and the dock's font card anew each frame from the active document,
// keeping between frames only what sits in s.font_info. The window draws its tab row first and
// then the body of the chosen tab, so a click on a tab already shows in the same frame. Rows edit
// a local copy of a value and pass a write function to field_edit, which turns a whole gesture on
// one field into a single undo step. One-shot actions such as deleting an instance or ticking the
// automatic features go straight to recorded_font_edit.
struct TabName {
  FontInfoTab tab;
  const char* word;
  const char* fr;
  const char* en;
};
// The order here is the order of the buttons. The middle word is the fixed name that
// font_info_tab_from_name accepts; the last two are the translated button texts.
constexpr TabName kTabs[] = {{FontInfoTab::General, "general", "FONTE", "FONT"},
                             {FontInfoTab::MastersAxes, "masters", "MASTERS ET AXES", "MASTERS & AXES"},
                             {FontInfoTab::Instances, "instances", "INSTANCES", "INSTANCES"},
                             {FontInfoTab::Features, "features", "FEATURES", "FEATURES"},
                             {FontInfoTab::Kerning, "kerning", "CRÉNAGE", "KERNING"},
                             {FontInfoTab::Colours, "colours", "COULEURS", "COLOURS"}};

void font_info_tab_row(AppState& s) {
  for (const TabName& t : kTabs) {
    // General must stay the first entry of kTabs: it alone starts the line, and each other tab
    // joins the one before it.
    if (t.tab != FontInfoTab::General) ImGui::SameLine(0, 4);
    if (choice_button(s.palette, tr(s.lang, t.fr, t.en), s.font_info.tab == t.tab).clicked) s.font_info.tab = t.tab;
  }
}

void font_info_body(AppState& s) {
  switch (s.font_info.tab) {
    case FontInfoTab::General: general_tab(s); break;
    case FontInfoTab::MastersAxes:
      axes_section(s);
      masters_section(s);
      vertical_metrics_section(s);
      break;
    case FontInfoTab::Instances: instances_tab(s); break;
    case FontInfoTab::Features: features_tab(s); break;
    case FontInfoTab::Kerning: kerning_tab(s); break;
    case FontInfoTab::Colours:
      section_heading(s.palette, "PALETTES (CPAL)");
      // The width applies to the items palette_editor draws without a width of their own, and has
      // to be popped before the tab ends.
      ImGui::PushItemWidth(420);
      palette_editor(s);
      ImGui::PopItemWidth();
      break;
  }
}

// One labelled text row of the names tab.
void info_text_row(AppState& s, std::string_view label, std::string Info::*field) {
  // Each row names its field just "text", so the label pushed here is what keeps the rows'
  // identities apart. Two rows of one tab must not share a label.
  ImGui::PushID(label.data(), label.data() + label.size());
  const int label_index = form_row(s.palette, label, 190);
  // The field types into this copy. The font changes only when field_edit calls the write
  // function, so the undo copy can be taken before the new text lands.
  std::string text = doc(s).font->info.*field;
  const Response r = text_field(s.palette, "text", label, text, "", proportional(kBodyTextSize), -1);
  // Ties the recorded field to the label that form_row recorded just before it.
  if (RecordedWidget* w = recorded_widget(r.record)) w->labelled_by = label_index;
  field_edit(s, r, [&](Font& f) { f.info.*field = text; });
  ImGui::PopID();
}

// Draws the two version numbers and the units per em on one line from a small table. Each entry
// carries a pointer to its member of Info, so one loop reads, bounds and writes all three.
void info_version_row(AppState& s) {
  const Lang l = s.lang;
  Info& info = doc(s).font->info;
  // One whole-number field: the member it edits, the words drawn in front of the value, its
  // limits, its name in both languages and its width.
  struct Field {
    uint16_t Info::*field;
    const char* prefix_fr;
    const char* prefix_en;
    double min, max;
    const char* fr;
    const char* en;
    float width;
  };
  const Field fields[] = {
      {&Info::version_major, "version ", "version ", 0, 99, "Version majeure", "Major version", 90},
      {&Info::version_minor, ".", ".", 0, 999, "Version mineure", "Minor version", 60},
      {&Info::upm, "unités par cadratin ", "units per em ", 16, 16384, "Unités par cadratin", "Units per em", 200}};
  for (size_t i = 0; i < std::size(fields); ++i) {
    const Field& f = fields[i];
    if (i) ImGui::SameLine(0, 6);
    // The number field works on a double, so the stored uint16_t is widened here and narrowed
    // again in the write below.
    double value = info.*(f.field);
    // The minor version reads as its three digits, 2.002 and not 2.2.
    const char* digits = f.field == &Info::version_minor ? "%03.0f" : "%.0f";
    // The prefix becomes part of the printf format, as in "version %.0f", so it must not contain a
    // percent sign.
    NumberStyle style{0.25f, f.min, f.max, std::string(tr(l, f.prefix_fr, f.prefix_en)) + digits};
    const Response r = number_field(f.fr, tr(l, f.fr, f.en), value, f.width, style);
    // Rounds first and then clamps, so the stored number is whole and within the limits: 1000.4
    // units become 1000, and 20000 become 16384. Every upper limit fits in a uint16_t, which keeps
    // the cast below from wrapping.
    value = std::clamp(std::round(value), f.min, f.max);
    field_edit(s, r, [&](Font& font) { font.info.*(f.field) = static_cast<uint16_t>(value); });
  }
}

// The OpenType usage levels of the embedding permission, each with the fsType
// bit that says it (none: installable).
struct EmbeddingLevel {
  std::optional<uint16_t> bit;  // none with `stated`: installable
  bool stated;
  const char* fr;
  const char* en;
};
// The positions matter: embedding_level returns entry 0 for an absent fsType and entry 1 when no
// usage bit is set, and the row below compares entries by address.
constexpr EmbeddingLevel kEmbeddingLevels[] = {{std::nullopt, false, "Non indiqué", "Not stated"},
                                               {std::nullopt, true, "Installable", "Installable"},
                                               {0x0004, true, "Aperçu et impression", "Preview & print"},
                                               {0x0008, true, "Modifiable", "Editable"},
                                               {0x0002, true, "Restreinte", "Restricted"}};
// The union of the three usage bits in the table, 0x0002, 0x0004 and 0x0008. A new level with its
// own bit has to be added here and to the loop in embedding_level.
constexpr uint16_t kUsageBits = 0x000E;

// The level an fsType reads as: of several usage bits, the least restrictive
// counts.
const EmbeddingLevel& embedding_level(const std::optional<uint16_t>& fs_type) {
  if (!fs_type) return kEmbeddingLevels[0];
  // The order of this list makes the least restrictive bit win. With 0x000C both 0x0008 and 0x0004
  // are set, 0x0008 is tried first, and the result is Editable.
  for (uint16_t bit : {uint16_t{0x0008}, uint16_t{0x0004}, uint16_t{0x0002}})
    if (*fs_type & bit)
      for (const EmbeddingLevel& level : kEmbeddingLevels)
        if (level.bit == bit) return level;
  // The value is present but has no usage bit, as with 0 or 0x0100, so it reads as Installable and
  // not as Not stated.
  return kEmbeddingLevels[1];
}

// The embedding permission as one choice of its usage level; the other bits
// (no subsetting, bitmap only) stay as they are.
void info_embedding_row(AppState& s) {
  const Lang l = s.lang;
  const std::string label = tr(l, "Intégration", "Embedding");
  ImGui::PushID("embedding");
  form_row(s.palette, label, 190);
  // Refers to an element of kEmbeddingLevels itself and not to a copy, which is what lets the loop
  // find the current level by address. It also stays valid when a click rewrites fs_type.
  const EmbeddingLevel& current = embedding_level(doc(s).font->info.fs_type);
  for (const EmbeddingLevel& level : kEmbeddingLevels) {
    if (&level != &kEmbeddingLevels[0]) ImGui::SameLine(0, 4);
    Response r = choice_button(s.palette, tr(l, level.fr, level.en), &level == &current);
    // field_edit acts on the changed flag, so a click has to be turned into one. A click on the
    // level already chosen counts as no change and adds no undo step.
    r.changed = r.clicked && &level != &current;
    field_edit(s, r, [&level](Font& f) {
      // Not stated empties the optional altogether, which differs from Installable, a present
      // value without usage bits.
      if (!level.stated) {
        f.info.fs_type.reset();
        return;
      }
      // Clears the old usage bits before setting the new one, so two levels never add up. Choosing
      // Restricted on 0x0108 keeps 0x0100 and gives 0x0102. An absent value starts from 0.
      const uint16_t kept = f.info.fs_type.value_or(0) & uint16_t(~kUsageBits);
      f.info.fs_type = uint16_t(kept | level.bit.value_or(0));
    });
  }
  ImGui::PopID();
}

}  // namespace

// Applies one field's edit and groups undo by gesture. A copy of the font is taken when the field
// starts or gains focus, the first real change pushes it as an undo step, and later changes of
// that gesture write without a new one. Typing "abc" into a name thus undoes at once. The write
// function runs before this returns, so callers may capture locals by reference.
void field_edit(AppState& s, const Response& r, const std::function<void(Font&)>& write) {
  FieldGesture& g = s.font_info.gesture;
  // The gesture is shared by all documents. One begun in another document holds a copy of that
  // document's font, so it is dropped before it can be pushed here.
  if (g.widget != 0 && g.document != doc(s).id) g = {};
  // Has to come before the write below, because the copy must hold the font as it was even when
  // the field starts and changes in the same frame. The test on the widget keeps a focus followed
  // by a start from taking a second copy.
  if ((r.started || r.gained_focus) && g.widget != r.id) {
    g = {};
    g.widget = r.id;
    g.document = doc(s).id;
    g.step = begin_font_step(s);
  }
  if (r.changed) {
    // The change belongs to the gesture only if the same widget holds it and is still in use. A
    // lost focus counts too, since a field may deliver its last value in the frame it is left.
    const bool ours = g.widget == r.id && r.id != 0 && (r.active || r.started || r.lost_focus || r.focused);
    if (ours && g.step) {
      write(active_font(s));
      PendingStep step = std::move(*g.step);
      g.step.reset();
      // When end_step reports that nothing was pushed, for instance because the written value
      // equals the old one, a fresh copy is taken so that the next real change can still be
      // undone.
      if (!end_step(s, std::move(step))) g.step = begin_font_step(s);
    } else if (ours) {
      // The step of this gesture is already pushed, so the write only has to mark the document as
      // changed.
      write(active_font(s));
      touch(s);
    } else {
      // Without a gesture of its own, as with a button that was merely clicked, the change is
      // recorded as a complete undo step by itself.
      recorded_font_edit(s, write);
    }
  }
  // Ends the gesture once the widget is left or idle. A copy not pushed by then is discarded, so
  // visiting a field without changing it leaves no undo step.
  if (g.widget == r.id && (r.lost_focus || (!r.active && !r.focused && !r.started))) g = {};
}

Response with_tooltip(Response r, std::string_view tooltip) { return with_hover_text(r, tooltip); }

void general_tab(AppState& s) {
  const Lang l = s.lang;
  section_heading(s.palette, tr(l, "NOMS", "NAMES"));
  info_text_row(s, tr(l, "Famille", "Family"), &Info::family);
  info_text_row(s, tr(l, "Dessinateur", "Designer"), &Info::designer);
  info_text_row(s, tr(l, "Site du dessinateur", "Designer URL"), &Info::designer_url);
  info_text_row(s, tr(l, "Fonderie", "Manufacturer"), &Info::manufacturer);
  info_text_row(s, tr(l, "Site de la fonderie", "Manufacturer URL"), &Info::manufacturer_url);
  info_text_row(s, tr(l, "Identifiant fonderie (4 car.)", "Vendor ID (4 chars)"), &Info::vendor_id);
  section_heading(s.palette, tr(l, "DROITS", "RIGHTS"));
  info_text_row(s, "Copyright", &Info::copyright);
  info_text_row(s, tr(l, "Marque déposée", "Trademark"), &Info::trademark);
  info_text_row(s, tr(l, "Licence", "License"), &Info::license);
  info_text_row(s, tr(l, "Adresse de la licence", "License URL"), &Info::license_url);
  info_text_row(s, "Description", &Info::description);
  info_embedding_row(s);
  section_heading(s.palette, tr(l, "VERSION ET UNITÉS", "VERSION AND UNITS"));
  info_version_row(s);
  ImGui::PushTextWrapPos(0);
  small_coloured_label(tr(l, "Changer les unités par cadratin ne redimensionne pas les contours.",
                          "Changing units per em does not rescale the outlines."),
                       s.palette.text_muted);
  ImGui::PopTextWrapPos();
}

// Lists one row per instance with its name, one number per axis and a delete button. Without axes
// there is nothing to place an instance on, so only a hint is shown.
void instances_tab(AppState& s) {
  const Lang l = s.lang;
  const Palette& p = s.palette;
  section_heading(p, tr(l, "INSTANCES (STYLES EXPORTÉS)", "INSTANCES (EXPORTED STYLES)"));
  Font& font = *doc(s).font;
  if (font.axes.empty()) {
    ImGui::PushTextWrapPos(0);
    muted_label(p, tr(l,
                      "Ajoutez d'abord un axe et un second master\xC2\xA0: les instances sont des styles interpolés "
                      "entre les masters.",
                      "Add an axis and a second master first: instances are styles interpolated between masters."));
    ImGui::PopTextWrapPos();
    return;
  }
  // Holds the row to delete until the loop is over. Erasing inside it would shift the later
  // instances while i, shown and families still follow the old order.
  std::optional<size_t> deletion;
  // Instances of more than one family: each row names its family after its fields.
  const std::vector<std::string> families = instance_families(font), shown = instance_shown_names(font);
  for (size_t i = 0; i < font.instances.size(); ++i) {
    // Rows are identified by position, which keeps the equal field names "name" and "axis-..." of
    // different rows apart.
    ImGui::PushID(static_cast<int>(i));
    std::string name = font.instances[i].name;
    const Response nr = text_field(p, "name", tr(l, "Nom de l’instance", "Instance name"), name, "",
                                   proportional(kBodyTextSize), 160);
    field_edit(s, nr, [&](Font& f) { f.instances[i].name = name; });
    for (const Axis& axis : font.axes) {
      ImGui::SameLine(0, 6);
      const auto it = font.instances[i].location.find(axis.tag);
      // An instance may lack a coordinate for an axis. The axis default is then displayed, and
      // nothing is stored until the user changes the number.
      double value = it != font.instances[i].location.end() ? it->second : axis.default_;
      NumberStyle style{1, axis.min, axis.max, axis.tag + " %.0f"};
      const Response r = number_field("axis-" + axis.tag, axis.tag, value, 110, style);
      const std::string tag = axis.tag;
      // Coordinates are stored as whole numbers, so 412.6 becomes 413. The index operator adds the
      // entry if the instance had none for this axis.
      field_edit(s, r, [&](Font& f) { f.instances[i].location[tag] = std::round(value); });
    }
    ImGui::SameLine(0, 6);
    const Response del = describe_response(text_button(p, "\xC3\x97"), std::nullopt,
                                           std::string(tr(l, "Supprimer l’instance", "Delete the instance")) + " " +
                                               shown[i]);
    if (del.clicked) deletion = i;
    // The family is written out only where the shown name differs from the plain instance name.
    if (shown[i] != font.instances[i].name) {
      ImGui::SameLine(0, 10);
      muted_label(p, families[i]);
    }
    ImGui::PopID();
  }
  if (deletion && *deletion < font.instances.size())
    recorded_font_edit(s, [&](Font& f) { f.instances.erase(f.instances.begin() + static_cast<std::ptrdiff_t>(*deletion)); });
  // Reads the font again after a possible deletion, so the warning already leaves out an instance
  // removed in this frame.
  const auto colliding = masters_named_like_instances(*doc(s).font);
  if (!colliding.empty()) {
    ImGui::PushTextWrapPos(0);
    small_coloured_label(same_name_warning(l, colliding), p.warning);
    ImGui::PopTextWrapPos();
  }
  vertical_space(6);
  if (text_button(p, tr(l, "Ajouter une instance", "Add an instance")).clicked)
    recorded_font_edit(s, add_default_instance);
  ImGui::SameLine(0, 6);
  if (text_button(p, tr(l, "Une instance par master", "One instance per master")).clicked)
    recorded_font_edit(s, add_instance_per_master);
}

void features_tab(AppState& s) {
  const Lang l = s.lang;
  const Palette& p = s.palette;
  // The box toggles this local copy; the font receives it through the recorded edit below.
  bool on = doc(s).font->auto_features;
  const Response cb =
      with_tooltip(check_box(p, command_names::kFeaturesFromNames.in(l), on),
                        tr(l,
                           "f_i → liga · a.sc → smcp · A.sc → c2sc · .osf .lf .tf .tosf → onum lnum tnum pnum · .sups "
                           ".subs .sinf .numr .dnom → leurs features et frac · .case · .ss01…ss20 · .salt .swsh "
                           ".titl .hist · .loclNLD → locl · ordinaux. Le bloc est réécrit à chaque modification, en "
                           "tête du code ; votre code suit, intact.",
                           "f_i → liga · a.sc → smcp · A.sc → c2sc · .osf .lf .tf .tosf → onum lnum tnum pnum · .sups "
                           ".subs .sinf .numr .dnom → their features and frac · .case · .ss01…ss20 · .salt .swsh "
                           ".titl .hist · .loclNLD → locl · ordinals. The block is rewritten after every change, at "
                           "the top of the code; your code follows, untouched."));
  if (cb.clicked)
    recorded_font_edit(
        s,
        [&](Font& f) {
          // The flag has to be set before the code is assembled, as the block of generated
          // features depends on it. Both happen in one edit, so a single undo brings back the flag
          // and the code together.
          f.auto_features = on;
          assemble_feature_code(f);
        },
        std::string(command_names::kFeaturesFromNames.in(l)));
  ImGui::PushTextWrapPos(0);
  small_coloured_label(tr(l,
                          "Le crénage (kern) et le placement des signes (mark, mkmk) sont toujours générés à la "
                          "compilation.",
                          "Kerning (kern) and mark positioning (mark, mkmk) are always generated at build time."),
                       p.text_muted);
  vertical_space(4);
  small_coloured_label(tr(l,
                          "Code de fonctionnalités OpenType (syntaxe AFDKO .fea). Les features kern, mark et mkmk "
                          "sont générées à la compilation\xC2\xA0: inutile de les écrire ici.",
                          "OpenType feature code (AFDKO .fea syntax). The kern, mark and mkmk features are generated "
                          "at build time: no need to write them here."),
                       p.text_muted);
  vertical_space(4);
  const PreviewState& preview = doc(s).preview;
  const FeaturePreviewLine line =
      feature_preview_line(l, preview.build_error, preview.preview_font.has_value(), preview.building());
  // The line has other kinds besides these two, and for them nothing is drawn.
  if (line.kind == FeaturePreviewLine::Error) small_coloured_label(line.text, p.error);
  else if (line.kind == FeaturePreviewLine::Builds) tinted_label_info(p.success, line.text);
  ImGui::PopTextWrapPos();
  // The build row.
  if (text_button(p, tr(l, "Compiler et vérifier", "Build and check")).clicked) {
    BuildContext context;
    context.lang = s.lang;
    // A document without a path has no folder, so the context keeps its default project folder.
    if (doc(s).path) context.project_folder = doc(s).path->parent_path();
    // Builds the font within this frame and keeps only the outcome: the size on success, the error
    // message on failure. A result of 51200 bytes is kept as "50 ko".
    auto built = compile_ttf(*doc(s).font, context);
    if (built) s.font_info.check_result = FontCheckResult{true, fmt::format("{:.0f} ko", built->bytes.size() / 1024.0)};
    else s.font_info.check_result = FontCheckResult{false, built.error().message};
  }
  for (const char* tag : {"liga", "ss01", "smcp"}) {
    ImGui::SameLine(0, 6);
    if (text_button(p, std::string("+ ") + tag).clicked)
      recorded_font_edit(s, [&](Font& f) { append_feature_example(f.features, tag); });
  }
  if (const auto& check = s.font_info.check_result) {
    if (check->success) {
      small_coloured_label(std::string(tr(l, "La fonte compile.", "The font builds.")) + " (" + check->text + ")",
                           p.accent);
    } else {
      ImGui::PushTextWrapPos(0);
      small_coloured_label(check->text, p.error);
      ImGui::PopTextWrapPos();
    }
  }
  // Splits the stored code anew each frame into the user's part, which is editable, and the
  // generated part, which is only displayed. Both references point into this pair, which therefore
  // has to live until field_edit has run.
  auto split = split_feature_code(*doc(s).font);
  std::string& user = split.first;
  const std::string& generated = split.second;
  if (!generated.empty()) {
    ImGui::PushID("features-auto");
    // ImGui takes the identity from the part after the three hashes, so the header stays open or
    // closed when its title changes with the generated code or the language.
    if (ImGui::CollapsingHeader((generated_block_title(l, generated) + "###features-auto").c_str())) {
      ImGui::PushFont(interface_font(monospace(11)));
      ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetColorU32(ImGuiCol_TextDisabled));
      ImGui::TextUnformatted(generated.c_str());
      ImGui::PopStyleColor();
      ImGui::PopFont();
    }
    ImGui::PopID();
  }
  ImGui::PushFont(interface_font(monospace(12)));
  // The negative minimal width stretches the box to the right edge, and the height gives 22 lines
  // plus 8 pixels.
  const bool changed = ImGui::InputTextMultiline("##feature-code", &user,
                                                 ImVec2(-FLT_MIN, ImGui::GetTextLineHeight() * 22 + 8));
  ImGui::PopFont();
  Response r;
  // The editor is a plain ImGui item, so its Response is filled in by hand for field_edit. These
  // queries describe the last item submitted, so no other widget may come between the editor and
  // this block.
  r.id = ImGui::GetItemID();
  r.changed = changed;
  r.active = ImGui::IsItemActive();
  r.started = ImGui::IsItemActivated();
  r.lost_focus = ImGui::IsItemDeactivated();
  r.focused = ImGui::IsItemFocused();
  {
    RecordedWidget w;
    w.role = WidgetRole::TextField;
    w.label = tr(l, "Code des features", "Feature code");
    w.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
    w.hovered = ImGui::IsItemHovered();
    // Records the editor by hand as well, under a readable label, because its ImGui name is
    // hidden.
    record_widget(std::move(w));
  }
  field_edit(s, r, [&](Font& f) {
    // The box held only the user's part, so storing it alone would leave out the generated block.
    // Assembling afterwards puts the code together again, and the two lines must keep this order.
    f.features = user;
    assemble_feature_code(f);
  });
  // The last build result was for the code before this keystroke, so it is no longer shown.
  if (changed) s.font_info.check_result.reset();
}

void open_font_info_window(AppState& s) {
  // Without a font nothing is drawn but the open flag stays set, so the window comes back once the
  // active document has one.
  if (!s.font_info.open || !doc(s).font) return;
  const Lang l = s.lang;
  // The close button clears this local flag, which is copied back only after the window has been
  // ended.
  bool open = true;
  // The part after the three hashes is the window's identity, so ImGui treats it as the same
  // window when the language changes its title.
  const std::string title = std::string(tr(l, "Infos de fonte", "Font info")) + "###font-info";
  if (begin_placed_window(title, &open, ImGuiWindowFlags_NoCollapse,
                          {.width = 720, .height = 560, .min_width = 620, .min_height = 200})) {
    // Widget identities carry the document: no focus or typing crosses a switch.
    ImGui::PushID(static_cast<int>(doc(s).id));
    font_info_tab_row(s);
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0, 6));
    // Only the child scrolls, so the tab row stays in view above a long tab.
    ImGui::BeginChild("font-info-body", ImVec2(0, 0), false);
    font_info_body(s);
    ImGui::EndChild();
    ImGui::PopID();
  }
  // ImGui needs End for each Begin, also when the window is collapsed and its contents were
  // skipped, so this stays outside the condition.
  ImGui::End();
  if (!open) s.font_info.open = false;
}

// With toggle set and the window open, it closes and the tab argument is ignored. Otherwise the
// window opens, and without a tab it keeps the one shown last.
void show_font_info(AppState& s, std::optional<FontInfoTab> tab, bool toggle) {
  if (toggle && s.font_info.open) {
    s.font_info.open = false;
    return;
  }
  s.font_info.open = true;
  if (tab) s.font_info.tab = *tab;
}

// The match is exact and case-sensitive. An unknown name gives nullopt, which show_font_info takes
// as leaving the current tab alone.
std::optional<FontInfoTab> font_info_tab_from_name(std::string_view name) {
  for (const TabName& t : kTabs)
    if (name == t.word) return t.tab;
  return std::nullopt;
}

// Draws a read-only summary of the active font as label and value rows. The caller must make sure
// that the document has a font, since it is dereferenced without a test.
void font_card(AppState& s) {
  const Lang l = s.lang;
  const Palette& p = s.palette;
  const Font& font = *doc(s).font;
  strong_label(p, font.info.family);
  std::string masters;
  // The separator goes before each name but the first, giving "Light, Bold" for two masters and an
  // empty text for none.
  for (const Master& m : font.masters) masters += (masters.empty() ? "" : ", ") + m.name;
  const std::pair<std::string, std::string> rows[] = {
      {tr(l, "Dessinateur", "Designer"), font.info.designer},
      {tr(l, "Fonderie", "Foundry"), font.info.manufacturer},
      {"Version", card_version_text(font.info.version_major, font.info.version_minor)},
      {"UPM", std::to_string(font.info.upm)},
      {"Masters", masters},
      {"Axes", card_axes_text(font.axes)},
      {"Instances", std::to_string(font.instances.size())},
      {tr(l, "Glyphes", "Glyphs"), card_glyphs_text(l, font)}};
  for (const auto& [label, value] : rows) {
    const int index = form_row(p, label, 70);
    (void)index;
    // An empty value, such as a designer not filled in, shows as an en dash so that the row does
    // not look broken.
    small_coloured_label(value.empty() ? std::string("\xE2\x80\x93") : value, p.text);
  }
  vertical_space(6);
  const Response r = with_tooltip(accent_button(p, tr(l, "Ouvrir les infos de fonte…", "Open font info…")),
                                       "Ctrl+I");
  // Sets only the open flag, so the window returns on the tab used last.
  if (r.clicked) s.font_info.open = true;
  note_paragraph(p, tr(l, "Noms, masters et axes, instances, code de features et table de crénage.",
                       "Names, masters and axes, instances, feature code and kerning table."));
}

}  // namespace quillora::ui

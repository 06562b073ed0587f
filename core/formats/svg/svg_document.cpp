/*
 * Turns SVG text or a file into contours with their bounds and a list of issues, and words those
 * issues in French or English. parse_svg opens the frame, gathers definitions, walks the children
 * of the svg element into one shared context, then moves the context's contours and issues into
 * the document. The file variant adds reading and a UTF-8 check in front. Failures that leave no
 * document come back as SvgError, while an issue accompanies a document that was still made.
 */
#include "core/formats/svg/svg_document.h"

#include "base/lang_text.h"
#include "core/common/io_error_text.h"
#include "core/formats/svg/svg_style.h"
#include "core/model/outline.h"
#include "platform/files.h"
#include "core/unicode/unicode.h"

namespace quillora {

// An element outside the table is shown by its own tag name: "marker" stays "marker" in both
// languages. Both gradient elements share one label.
std::string svg_element_label(std::string_view element, Lang lang) {
  struct Label { std::string_view name, fr, en; };
  static constexpr Label kLabels[] = {
      {"text", "texte", "text"},           {"mask", "masque", "mask"},
      {"image", "image", "image"},         {"filter", "filtre", "filter"},
      {"pattern", "motif", "pattern"},     {"clipPath", "masque d'écrêtage", "clipping path"},
      {"foreignObject", "objet étranger", "foreign object"},
      {"linearGradient", "dégradé", "gradient"}, {"radialGradient", "dégradé", "gradient"},
  };
  for (const auto& l : kLabels)
    if (l.name == element) return std::string(tr(lang, l.fr, l.en));
  return std::string(element);
}

// Names the kind of issue without ids, references or reasons, so two unsupported text elements
// with different ids give the same words. svg_issue_text gives the detailed form.
std::string svg_issue_kind_text(const SvgIssue& issue, Lang lang) {
  return std::visit(
      [&](const auto& i) -> std::string {
        using T = std::decay_t<decltype(i)>;
        // The final else stands for SvgIssueLimit. An alternative added to SvgIssue would fall
        // into it too unless it gets a branch of its own.
        if constexpr (std::is_same_v<T, SvgIssueUnsupported>) return svg_element_label(i.element, lang);
        else if constexpr (std::is_same_v<T, SvgIssueClipped>)
          return i.mask ? tr(lang, "masque", "mask") : tr(lang, "écrêtage", "clipping");
        else if constexpr (std::is_same_v<T, SvgIssueInvisibleShape>)
          return tr(lang, "forme invisible", "invisible shape");
        else if constexpr (std::is_same_v<T, SvgIssueUnreadablePath>)
          return tr(lang, "path illisible", "unreadable path");
        else if constexpr (std::is_same_v<T, SvgIssueUseWithoutTarget>)
          return tr(lang, "use sans cible", "use without target");
        else if constexpr (std::is_same_v<T, SvgIssueDegenerateContour>)
          return tr(lang, "contour dégénéré", "degenerate contour");
        else
          return tr(lang, "limite atteinte", "limit reached");
      },
      issue);
}

std::string svg_issue_text(const SvgIssue& issue, Lang lang) {
  return std::visit(
      [&](const auto& i) -> std::string {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, SvgIssueUnsupported>) {
          std::string label = svg_element_label(i.element, lang);
          // An unsupported text element with id "t1" reads "text #t1" in English.
          return i.id ? label + " #" + *i.id : label;
        } else if constexpr (std::is_same_v<T, SvgIssueClipped>) {
          return svg_issue_kind_text(issue, lang) + tr(lang, " sur <", " on <") + i.element + ">";
        } else if constexpr (std::is_same_v<T, SvgIssueInvisibleShape>) {
          return tr(lang, "<" + i.element + "> invisible", "invisible <" + i.element + ">");
        } else if constexpr (std::is_same_v<T, SvgIssueUnreadablePath>) {
          // The reason is written in French, so only the French message includes it.
          return tr(lang, "path illisible (" + i.reason + ")", "unreadable path");
        } else if constexpr (std::is_same_v<T, SvgIssueUseWithoutTarget>) {
          return "use " + i.reference;
        } else if constexpr (std::is_same_v<T, SvgIssueDegenerateContour>) {
          return tr(lang, "contour dégénéré", "degenerate contour");
        } else {
          switch (i.limit) {
            // The 256 in these messages is literal text, not derived from kMaxSvgNesting: a change
            // of that limit must be made here as well.
            case SvgLimit::Nesting:
              return tr(lang, "imbrication trop profonde : les éléments au-delà de 256 niveaux sont ignorés",
                        "nesting too deep: elements beyond 256 levels are left out");
            case SvgLimit::UseExpansions:
              return tr(lang, "trop de références use : le dessin est incomplet",
                        "too many use references: the drawing is incomplete");
            // Stands for SvgLimit::Contours, and for any limit added later without a case.
            default:
              return tr(lang, "trop de contours : le dessin est incomplet",
                        "too many contours: the drawing is incomplete");
          }
        }
      },
      issue);
}

// A quick guess, not a parse: an XML declaration after leading white space is enough, otherwise
// "<svg" may stand anywhere in the text. Other XML can therefore pass, and parse_svg then reports
// that it has no svg element.
bool looks_like_svg(std::string_view text) {
  // Only leading white space is sought in these 4096 bytes; the search for "<svg" below covers the
  // whole text.
  std::u32string u = unicode::utf8_to_utf32(text.substr(0, std::min<size_t>(text.size(), 4096)));
  size_t skip_bytes = 0;
  for (char32_t c : u) {
    if (!unicode::is_white_space(c)) break;
    std::string tmp;
    // Code points are encoded again to count bytes, because substr works in bytes and a space such
    // as U+2003 takes three.
    unicode::append_utf8(tmp, c);
    skip_bytes += tmp.size();
  }
  if (text.substr(skip_bytes).substr(0, 5) == "<?xml") return true;
  return text.find("<svg") != std::string_view::npos;
}

std::variant<SvgDocument, SvgError> parse_svg(std::string_view text, const std::atomic<bool>* cancel) {
  auto opened = open_svg_frame(text);
  if (auto* err = std::get_if<SvgError>(&opened)) return *err;
  // A reference into `opened`, which must stay alive until the walk ends: the frame also owns the
  // tree that its svg pointer leads into.
  const SvgFrame& frame = std::get<SvgFrame>(opened);
  SvgWalkContext ctx;
  ctx.cancel = cancel;
  if (frame.nesting_cut) ctx.issues.push_back(SvgIssueLimit{SvgLimit::Nesting});
  // Runs over the whole svg element before any child is walked, so what it gathers is in the
  // context wherever it stood in the document.
  collect_svg_defs(*frame.svg, ctx);
  for (const auto& child : frame.svg->children) walk_svg_element(ctx, child, frame.base, SvgStyle{}, 1);
  // A stopped walk gives an error here, before the document is filled, so partial contours are not
  // returned as a drawing.
  if (ctx.stopped()) return SvgErrorStopped{};
  SvgDocument doc;
  doc.size = frame.size;
  Path all;
  // The bounds are taken over one joined path, and before the contours are moved out of the
  // context below.
  for (const auto& c : ctx.contours) append_contour_path(c, all);
  if (auto b = path_bounds(all)) doc.bounds = *b;
  doc.contours = std::move(ctx.contours);
  doc.issues = std::move(ctx.issues);
  return doc;
}

std::variant<std::string, SvgError> read_svg_text(const std::filesystem::path& path, Lang lang) {
  auto bytes = read_file(path);
  if (!bytes) return SvgErrorIo{path.string(), io_error_text(bytes.error(), lang)};
  if (!unicode::is_valid_utf8(*bytes)) return SvgErrorIo{path.string(), io_error_text(io_error(IoErrorKind::InvalidData, ""), lang)};
  // Without the move the text would be copied into the variant, since *bytes is not a local
  // variable of its own.
  return std::move(*bytes);
}

std::variant<SvgDocument, SvgError> parse_svg_file(const std::filesystem::path& path, Lang lang) {
  auto text = read_svg_text(path, lang);
  if (auto* err = std::get_if<SvgError>(&text)) return *err;
  // No cancel flag is passed, so this variant cannot be interrupted by its caller.
  return parse_svg(std::get<std::string>(text));
}

}  // namespace quillora

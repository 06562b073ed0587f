#pragma once
// What the Font info window keeps between frames: the open flag and the tab,
// the texts of the kerning tab, the kerning tools and their background task,
// the vertical-metrics report cache, the open gesture of its fields and the
// texts being typed in its tag and map fields. It lives in the application
// state, is never saved and is shared by all documents.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/shell/tasks.h"
#include "app/shell/undo.h"
#include "core/fontbuild/vertical_metrics.h"
#include "core/spacing/kern_compression.h"
#include "core/spacing/kern_groups.h"

namespace quillora {

enum class FontInfoTab : uint8_t { General, MastersAxes, Instances, Features, Kerning, Colours };
inline constexpr int kFontInfoTabCount = 6;

enum class KerningTool : uint8_t { Closed, Proposal, Compression };

// A result of a kerning tool with what it was computed on: it is shown and
// applied only while the document, the master and the kerning it read match.
struct KerningToolStamp {
  uint64_t document = 0;
  std::string master;
  uint64_t fingerprint = 0;
  bool operator==(const KerningToolStamp&) const = default;
};

struct ProposedGroup {
  KernGroupProposal proposal;
  bool ticked = true;
};

// The one background computation of the kerning tab.
struct KerningTask {
  KerningTool kind = KerningTool::Proposal;
  KerningToolStamp stamp;
  std::variant<Task<KernGroupPlan>, Task<KerningCompressionPlan>> task;
};

// The planners the kerning tools run on their worker; tests put slow or
// failing ones in their place.
using GroupPlanner = std::function<KernGroupPlan(const Font&, const std::string& master, double threshold,
                                                 TaskProgress& progress)>;
using CompressionPlanner = std::function<KerningCompressionPlan(const Font&, const std::string& master,
                                                                double tolerance, TaskProgress& progress)>;

struct FontCheckResult {
  bool success = false;
  std::string text;  // the size text, or the failure
};

// A gesture on one field: the copy taken when it began, pushed as one undo
// step by its first real change; dropped when it ends unchanged.
struct FieldGesture {
  uint64_t document = 0;
  uint32_t widget = 0;
  std::optional<PendingStep> step;  // none once pushed
};

struct VerticalMetricsCache {
  uint64_t generation = 0;
  size_t slots = 0;
  double factor = 0;
  std::shared_ptr<const VerticalMetricsAnalysis> report;
};

struct FontInfoState {
  bool open = false;
  FontInfoTab tab = FontInfoTab::General;

  // The kerning pairs section.
  std::string first_text, second_text, filter_text;
  double clean_threshold = 0;
  // The flattened, filtered pair list of the last frame and what it came from.
  struct PairList {
    uint64_t document = 0, generation = 0;
    std::string master, filter;
    size_t total = 0;
    std::vector<std::tuple<std::string, std::string, double>> shown;  // at most 400
  };
  PairList pairs;

  // The kerning tools.
  KerningTool tool = KerningTool::Closed;
  bool tool_request = true;
  std::optional<KerningTask> task;
  double similarity_threshold = 0.1;
  std::vector<ProposedGroup> proposed;
  std::optional<KerningToolStamp> proposed_stamp;
  double compression_tolerance = 5.0;  // font units, given for a 1000-unit em
  // The tolerance as last brought to the em of the font planned for; while
  // the tolerance still equals it the user has not set it.
  double em_compression_tolerance = 5.0;
  std::optional<KerningCompressionPlan> plan;
  std::optional<KerningToolStamp> plan_stamp;
  GroupPlanner group_planner;              // plan_kern_groups when empty
  CompressionPlanner compression_planner;  // plan_kerning_compression when empty

  // The features tab.
  std::optional<FontCheckResult> check_result;

  // The vertical metrics report.
  double target_line_height = 0;  // 0 or less: 1.25
  VerticalMetricsCache metrics_cache;

  FieldGesture gesture;
  // Texts typed in a tag or map field, until it loses the focus: by axis
  // index, for the document they were typed in.
  uint64_t typed_document = 0;
  std::map<size_t, std::string> typed_tags, typed_maps;
};

}  // namespace quillora

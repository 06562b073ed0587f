#pragma once
// Designspace documents as plain records: reading formats 3 to 5 (the parts a
// font needs: axes with maps, rules, sources, instances, lib) and writing
// format 4.1 with two spaces per indentation level.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "ufo/plist.h"

namespace quillora::ufo {

// Designspace numbers are single precision.
struct DsAxisMap {
  float input = 0;   // user value
  float output = 0;  // design value
};

struct DsAxis {
  std::string name;
  std::string tag;
  std::optional<float> minimum;
  std::optional<float> maximum;
  float default_value = 0;  // the "default" attribute
  bool hidden = false;
  std::vector<DsAxisMap> map;
  std::vector<float> values;  // a discrete axis's values (read only)
  // The axis's names for display, each with its xml:lang, in document order.
  std::vector<std::pair<std::string, std::string>> label_names;
};

struct DsDimension {
  std::string name;  // the axis name
  std::optional<float> xvalue;
  std::optional<float> yvalue;
  std::optional<float> uservalue;
};
using DsLocation = std::vector<DsDimension>;

struct DsCondition {
  std::string name;  // the axis name
  std::optional<float> minimum;
  std::optional<float> maximum;
};

struct DsConditionSet {
  std::vector<DsCondition> conditions;
};

struct DsSubstitution {
  std::string name;
  std::string with;
};

struct DsRule {
  std::optional<std::string> name;
  std::vector<DsConditionSet> conditionsets;
  std::vector<DsSubstitution> subs;
};

struct DsSource {
  std::string filename;
  std::optional<std::string> name;
  std::optional<std::string> familyname;
  std::optional<std::string> stylename;
  std::optional<std::string> layer;
  DsLocation location;
  // The parts of this source a build copies into its instances
  // (<lib copy="1"/> and the like).
  bool copy_lib = false;
  bool copy_groups = false;
  bool copy_features = false;
  bool copy_info = false;
};

struct DsInstance {
  std::optional<std::string> name;
  std::optional<std::string> familyname;
  std::optional<std::string> stylename;
  std::optional<std::string> filename;
  std::optional<std::string> postscriptfontname;
  std::optional<std::string> stylemapfamilyname;
  std::optional<std::string> stylemapstylename;
  DsLocation location;
  PlistDict lib;
};

struct Designspace {
  std::string format;  // as read; always written as 4.1
  std::vector<DsAxis> axes;
  std::optional<std::string> rules_processing;  // the rules' "processing" attribute ("first" or "last")
  std::vector<DsRule> rules;
  std::vector<DsSource> sources;
  std::vector<DsInstance> instances;
  PlistDict lib;
};

struct DesignspaceError {
  enum class Kind { Io, Parse, Serialize };
  Kind kind = Kind::Parse;
  std::string description;
};

// Messages are worded in `lang`, here and in the writers below.
Result<Designspace, DesignspaceError> read_designspace(const std::filesystem::path& path, Lang lang);
Result<Designspace> parse_designspace(std::string_view xml, Lang lang);

// The document: the line <?xml version='1.0' encoding='UTF-8'?>, then
// <designspace format="4.1"> with axes, rules, sources, instances and lib
// (empty sections left out), two spaces per level, final newline. A location
// dimension with neither a design nor a user value is left out; one with both
// fails.
Result<std::string> designspace_to_xml(const Designspace& doc, Lang lang);
Result<void, DesignspaceError> write_designspace(const std::filesystem::path& path, const Designspace& doc, Lang lang);

}  // namespace quillora::ufo

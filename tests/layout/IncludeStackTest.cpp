// Every #include "…" of the program's folders, and every library a folder's
// CMakeLists.txt links, must stay inside the stack that ARCHITECTURE.md
// states, so a shortcut upwards (core reaching into a window, a lower role
// folder into a higher one, a logic library linking a window library) fails
// here at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

using Rules = std::map<std::string, std::vector<std::string>>;

// Opens the file in binary mode so the text comes back byte for byte; a file that cannot be opened
// yields an empty string, which ParseStack turns into empty rules.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The ```stack block: "folder: allowed folders".
Rules ParseStack(const std::string& markdown) {
  // Only the first ```stack block counts; with no block the rules stay empty, and the first test's
  // ASSERT on known rows reports that.
  Rules rules;
  const std::string open = "```stack\n";
  const auto begin = markdown.find(open);
  if (begin == std::string::npos) return rules;
  // Without a closing fence, end is npos, and substr clamps the oversized length to the rest of
  // the text.
  const auto end = markdown.find("```", begin + open.size());
  std::istringstream block(markdown.substr(begin + open.size(), end - begin - open.size()));
  std::string line;
  while (std::getline(block, line)) {
    const auto colon = line.find(':');
    // Lines without a colon, such as blank lines, are skipped.
    if (colon == std::string::npos) continue;
    std::istringstream names(line.substr(colon + 1));
    std::vector<std::string> allowed;
    for (std::string n; names >> n;) allowed.push_back(n);
    // The key is the text before the colon, untrimmed, and the allowed names are split at
    // whitespace: "core/state: core/base platform" gives core/state → {core/base, platform}. A
    // folder listed twice keeps only its last line.
    rules[line.substr(0, colon)] = allowed;
  }
  return rules;
}

// True only for a path strictly below the folder: "core/state/KibDat.h" is under "core/state", but
// "core/statex/a.h" and "core/state" itself are not, because the next character must be '/'.
bool Under(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The deepest listed folder that holds the path; empty when none does.
std::string FolderOf(const Rules& rules, const std::string& path) {
  // Picks the longest matching key, so if "core" and "core/state" were both listed,
  // "core/state/KibDat.h" would belong to "core/state".
  std::string best;
  for (const auto& [folder, allowed] : rules)
    if (Under(path, folder) && folder.size() > best.size()) best = folder;
  return best;
}

// A target passes when it equals an allowed name, or when the allowed name is not a listed folder
// itself and the target lies below it. An unlisted parent in a row thus admits every listed folder
// under it.
bool Allows(const Rules& rules, const std::vector<std::string>& allowed, const std::string& target) {
  return std::any_of(allowed.begin(), allowed.end(),
                     [&](const std::string& a) { return a == target || (!rules.count(a) && Under(target, a)); });
}

// file is relative to the source root with '/' separators, line is 1-based, and target is the
// quoted path exactly as written.
struct Include {
  std::string file;
  int line;
  std::string target;
};

// Quoted includes of the sources below the given top folders.
std::vector<Include> QuotedIncludes(const fs::path& root, const std::set<std::string>& tops) {
  // Matches only quoted includes at the start of a line; angle-bracket includes are ignored, and
  // m[1] is the path between the quotes.
  static const std::regex kInclude(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::vector<Include> result;
  for (const std::string& top : tops) {
    // A top folder named in the stack but absent from the tree is skipped, not reported.
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp" && ext != ".in") continue;
      std::istringstream text(ReadFile(entry.path()));
      std::string line;
      int n = 0;
      while (std::getline(text, line)) {
        ++n;
        std::smatch m;
        if (std::regex_search(line, m, kInclude))
          result.push_back({fs::relative(entry.path(), root).generic_string(), n, m[1].str()});
      }
    }
  }
  return result;
}

// An include gives a finding when its file lies in no listed folder (reported without a line), or
// when its target lies in no listed folder or in one the file's row does not allow.
std::vector<std::string> Violations(const Rules& rules, const std::vector<Include>& includes) {
  std::vector<std::string> bad;
  for (const Include& inc : includes) {
    const std::string own = FolderOf(rules, inc.file);
    if (own.empty()) {
      bad.push_back(inc.file + ": folder not in the stack");
      continue;
    }
    // Includes of a neighbour file ("x.h") stay in the folder.
    if (inc.target.find('/') == std::string::npos) continue;
    const std::string target = FolderOf(rules, inc.target);
    // rules.at(own) cannot throw, because own came from FolderOf over the same rules.
    if (target.empty() || !Allows(rules, rules.at(own), target))
      bad.push_back(inc.file + ":" + std::to_string(inc.line) + ": " + own + " may not include \"" + inc.target + "\"");
  }
  return bad;
}

// --- links ---------------------------------------------------------------

// A library or program of the tree: where its CMakeLists.txt lies, and what
// it links (DEPS of kibano_library, the targets of target_link_libraries).
struct Target {
  // folder and file are relative to the source root; links are names as written, and may name
  // targets outside the tree.
  std::string folder;
  std::string file;
  std::vector<std::string> links;
};
using Targets = std::map<std::string, Target>;

// Cuts each line at its first '#', so a name in a CMake comment is no link. In the test, "DEPS
// kib_platform  # kib_ui\n  kib_workspace" keeps kib_platform and kib_workspace and drops kib_ui.
std::string WithoutComments(const std::string& cmake) {
  std::string out;
  std::istringstream in(cmake);
  for (std::string line; std::getline(in, line);) out += line.substr(0, line.find('#')) + "\n";
  return out;
}

// The words of every call of the command, up to its closing parenthesis.
std::vector<std::vector<std::string>> Calls(const std::string& cmake, const std::string& command) {
  // Words are runs without whitespace or parentheses.
  static const std::regex kWord(R"re([^\s()]+)re");
  std::vector<std::vector<std::string>> calls;
  // The leading \b keeps a longer word ending in the command, such as my_kibano_library(, from
  // matching, since '_' is a word character.
  const std::regex open("\\b" + command + "\\s*\\(");
  for (auto it = std::sregex_iterator(cmake.begin(), cmake.end(), open); it != std::sregex_iterator(); ++it) {
    const auto begin = static_cast<std::size_t>(it->position() + it->length());
    // Arguments run to the first ')' after the opening one, so a call spanning several lines is
    // read whole: "kibano_library(x\n  DEPS a\n  b)" gives {x, DEPS, a, b}.
    const std::string args = cmake.substr(begin, cmake.find(')', begin) - begin);
    std::vector<std::string> words;
    for (auto w = std::sregex_iterator(args.begin(), args.end(), kWord); w != std::sregex_iterator(); ++w)
      words.push_back(w->str());
    calls.push_back(words);
  }
  return calls;
}

// Reads the libraries and programs that one CMakeLists.txt of the folder declares.
void AddTargets(Targets& targets, const std::string& folder, const std::string& file, const std::string& text) {
  const std::string cmake = WithoutComments(text);
  for (const auto& call : Calls(cmake, "kibano_library")) {
    if (call.empty()) continue;
    // The first word names the target; operator[] creates it or merges into an entry from an
    // earlier call, appending links rather than replacing them.
    Target& t = targets[call[0]];
    t.folder = folder;
    t.file = file;
    // Every word after DEPS counts as a link.
    const auto deps = std::find(call.begin(), call.end(), "DEPS");
    if (deps != call.end()) t.links.insert(t.links.end(), deps + 1, call.end());
  }
  // These commands only record where a target lives; their words carry no links.
  for (const char* command : {"add_library", "add_executable"})
    for (const auto& call : Calls(cmake, command))
      if (!call.empty()) {
        targets[call[0]].folder = folder;
        targets[call[0]].file = file;
      }
  // A target that is only linked here and declared nowhere keeps an empty folder, and
  // LinkViolations reports it as not in the stack.
  for (const auto& call : Calls(cmake, "target_link_libraries")) {
    if (call.empty()) continue;
    Target& t = targets[call[0]];
    for (auto w = call.begin() + 1; w != call.end(); ++w)
      if (*w != "PUBLIC" && *w != "PRIVATE" && *w != "INTERFACE") t.links.push_back(*w);
  }
}

// A target's folder is the directory of its CMakeLists.txt relative to the root; a later file
// declaring the same name moves it there.
Targets ProjectTargets(const fs::path& root, const std::set<std::string>& tops) {
  Targets targets;
  for (const std::string& top : tops) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file() || entry.path().filename() != "CMakeLists.txt") continue;
      const std::string file = fs::relative(entry.path(), root).generic_string();
      AddTargets(targets, fs::relative(entry.path().parent_path(), root).generic_string(), file,
                 ReadFile(entry.path()));
    }
  }
  return targets;
}

// The listed folders a library's sources may fall into: the folder itself
// when listed, else every listed folder below it (kib_core: the role folders).
std::vector<std::string> ListedFolders(const Rules& rules, const std::string& folder) {
  // Returns the folder itself when listed, else every listed folder below it; for "core", if only
  // role folders like "core/state" are listed, those are returned.
  if (rules.count(folder)) return {folder};
  std::vector<std::string> listed;
  for (const auto& [f, allowed] : rules)
    if (Under(f, folder)) listed.push_back(f);
  if (listed.empty()) {
    // With nothing listed below, the deepest listed ancestor is used. The appended file name makes
    // the folder a strict descendant path that FolderOf can match; an empty result leads to the
    // "not in the stack" finding.
    const std::string deepest = FolderOf(rules, folder + "/CMakeLists.txt");
    if (!deepest.empty()) listed.push_back(deepest);
  }
  return listed;
}

// A link is upward when no folder of the linking library may include any
// folder of the linked one. Links to targets outside the tree (Qt, the
// Debian libraries) are not checked.
std::vector<std::string> LinkViolations(const Rules& rules, const Targets& targets) {
  // Each target is checked on its own; a link to a name absent from targets (Qt6::Core) or to
  // itself is skipped.
  std::vector<std::string> bad;
  for (const auto& [name, target] : targets) {
    const std::vector<std::string> own = ListedFolders(rules, target.folder);
    if (own.empty()) {
      bad.push_back(target.file + ": folder not in the stack");
      continue;
    }
    for (const std::string& link : target.links) {
      const auto linked = targets.find(link);
      if (linked == targets.end() || link == name) continue;
      // The link is allowed if any listed folder of the linker may include any listed folder of
      // the linked target. A linked target with no listed folders gives no pair and so always
      // fails.
      bool allowed = false;
      for (const std::string& from : own)
        for (const std::string& to : ListedFolders(rules, linked->second.folder))
          allowed = allowed || Allows(rules, rules.at(from), to);
      if (!allowed)
        bad.push_back(target.file + ": " + name + " (" + target.folder + ") may not link " + link + " (" +
                      linked->second.folder + ")");
    }
  }
  return bad;
}

// Parsed once per test process and shared by all tests here.
const Rules& ProjectRules() {
  static const Rules rules = ParseStack(ReadFile(fs::path(kibtest::SourceDir().toStdString()) / "ARCHITECTURE.md"));
  return rules;
}

std::set<std::string> TopFolders(const Rules& rules) {
  std::set<std::string> tops;
  // Keeps the first segment of each listed folder ("core/state" → "core"); the set drops
  // duplicates, and only these roots are scanned.
  for (const auto& [folder, allowed] : rules) tops.insert(folder.substr(0, folder.find('/')));
  return tops;
}

}  // namespace

TEST(IncludeStack, EveryIncludeOfTheProgramStaysInTheStack) {
  const Rules& rules = ProjectRules();
  // Three rows known to be listed prove the block was found and parsed.
  ASSERT_TRUE(rules.count("core/state") && rules.count("ui") && rules.count("workspace"))
      << "ARCHITECTURE.md holds no stack block";
  const fs::path root(kibtest::SourceDir().toStdString());
  const std::vector<Include> includes = QuotedIncludes(root, TopFolders(rules));
  // Guards against a scan that silently finds almost nothing, which would pass vacuously.
  ASSERT_GT(includes.size(), 100u);
  std::string report;
  for (const std::string& v : Violations(rules, includes)) report += v + "\n";
  EXPECT_TRUE(report.empty()) << report;
}

TEST(IncludeStack, UpwardIncludesAreFound) {
  const Rules& rules = ProjectRules();
  struct Case {
    const char* file;
    const char* target;
    bool ok;
  };
  const Case cases[] = {
      {"core/store/DataModule.cpp", "core/planning/Lookups.h", true},
      {"core/store/DataModule.cpp", "platform/SqlDb.h", true},
      {"core/planning/Lookups.h", "ui/ChooserWindow.h", false},
      {"core/planning/Lookups.cpp", "core/store/DataModule.h", false},
      {"core/base/TextUtils.cpp", "core/settings/SettingsFiles.h", false},
      {"core/state/KibDat.h", "core/base/TextUtils.h", false},
      {"ui/PickDialogs.cpp", "core/planning/Lookups.h", true},
      {"ui/PickDialogs.cpp", "workspace/MainWindow.h", false},
      {"zenrol/ZenrolLogin.cpp", "zenrol/gui/LoginDialog.h", false},
      {"zenrol/gui/LoginDialog.cpp", "zenrol/ZenrolLogin.h", true},
      {"zenrol/ZenrolLogin.cpp", "optimisation/CourseOptimisation.h", false},
      {"platform/SqlDb.cpp", "core/state/KibDat.h", false},
      {"core/state/KibDat.h", "tests/support/TestEnv.h", false},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> v = Violations(rules, {{c.file, 1, c.target}});
    EXPECT_EQ(v.empty(), c.ok) << c.file << " -> " << c.target;
  }
}

TEST(LinkStack, EveryLinkOfTheBuildStaysInTheStack) {
  const Rules& rules = ProjectRules();
  const fs::path root(kibtest::SourceDir().toStdString());
  const Targets targets = ProjectTargets(root, TopFolders(rules));
  ASSERT_TRUE(targets.count("kib_core") && targets.count("kib_workspace") && targets.count("kibano"))
      << "no kibano_library calls found";
  // Empty links for kib_workspace would mean the DEPS words were not read.
  ASSERT_FALSE(targets.at("kib_workspace").links.empty());
  std::string report;
  for (const std::string& v : LinkViolations(rules, targets)) report += v + "\n";
  EXPECT_TRUE(report.empty()) << report;
}

TEST(LinkStack, UpwardLinksAreFound) {
  const Rules& rules = ProjectRules();
  struct Case {
    const char* folder;
    const char* cmake;
    bool ok;
  };
  // The fixed libraries are first declared in "lib", then moved to the folders their names give.
  const std::string libraries =
      "kibano_library(kib_platform DEPS Qt6::Core)\n"
      "kibano_library(kib_core DEPS kib_platform)\n"
      "kibano_library(kib_ui DEPS kib_core Qt6::Widgets)\n"
      "kibano_library(kib_zenrol DEPS kib_core)\n"
      "kibano_library(kib_zenrol_gui DEPS kib_zenrol kib_ui)\n"
      "kibano_library(kib_optimisation DEPS kib_core)\n"
      "kibano_library(kib_teaching_gui DEPS kib_core)\n"
      "kibano_library(kib_workspace DEPS kib_ui)\n";
  const Case cases[] = {
      {"core", "kibano_library(x DEPS kib_platform Qt6::Core)", true},
      {"core", "kibano_library(x DEPS kib_ui)", false},
      {"core", "kibano_library(x\n  DEPS kib_platform  # kib_ui\n  kib_workspace)", false},
      {"platform", "kibano_library(x DEPS kib_core)", false},
      {"zenrol", "kibano_library(x DEPS kib_zenrol_gui)", false},
      {"zenrol", "kibano_library(x DEPS kib_optimisation)", false},
      {"zenrol/gui", "kibano_library(x DEPS kib_zenrol kib_ui Qt6::Widgets)", true},
      {"teaching", "kibano_library(x DEPS kib_core kib_zenrol)", true},
      {"teaching", "kibano_library(x DEPS kib_ui)", false},
      {"ui", "kibano_library(x DEPS kib_zenrol)", false},
      {"workspace", "kibano_library(x DEPS kib_teaching_gui kib_zenrol_gui)", true},
      {"app", "add_executable(x main.cpp)\ntarget_link_libraries(x PRIVATE kib_workspace)", true},
      {"tools", "add_library(x STATIC a.cpp)\ntarget_link_libraries(x PUBLIC kib_core kib_ui)", false},
  };
  for (const Case& c : cases) {
    Targets targets;
    AddTargets(targets, "lib", "lib/CMakeLists.txt", libraries);
    for (auto& [name, t] : targets) {
      // Each library in the folder its name gives.
      t.folder = name.substr(4);
      for (char& ch : t.folder)
        if (ch == '_') ch = '/';
    }
    // Each case gets a fresh Targets, so one case's x never leaks into the next.
    AddTargets(targets, c.folder, std::string(c.folder) + "/CMakeLists.txt", c.cmake);
    std::vector<std::string> v = LinkViolations(rules, targets);
    // Findings whose file starts with "lib/" belong to the fixed libraries, so only findings of
    // the case's own target decide.
    v.erase(std::remove_if(v.begin(), v.end(), [](const std::string& s) { return s.rfind("lib/", 0) == 0; }), v.end());
    EXPECT_EQ(v.empty(), c.ok) << c.folder << ": " << c.cmake << "\n" << (v.empty() ? "" : v.front());
  }
}

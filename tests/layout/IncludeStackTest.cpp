// Every #include "…" of the program's folders must stay inside the stack
// that ARCHITECTURE.md states, so a shortcut upwards (core reaching into a
// window, a lower role folder into a higher one) fails here at once.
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

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The ```stack block: "folder: allowed folders".
Rules ParseStack(const std::string& markdown) {
  Rules rules;
  const std::string open = "```stack\n";
  const auto begin = markdown.find(open);
  if (begin == std::string::npos) return rules;
  const auto end = markdown.find("```", begin + open.size());
  std::istringstream block(markdown.substr(begin + open.size(), end - begin - open.size()));
  std::string line;
  while (std::getline(block, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream names(line.substr(colon + 1));
    std::vector<std::string> allowed;
    for (std::string n; names >> n;) allowed.push_back(n);
    rules[line.substr(0, colon)] = allowed;
  }
  return rules;
}

bool Under(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The deepest listed folder that holds the path; empty when none does.
std::string FolderOf(const Rules& rules, const std::string& path) {
  std::string best;
  for (const auto& [folder, allowed] : rules)
    if (Under(path, folder) && folder.size() > best.size()) best = folder;
  return best;
}

bool Allows(const Rules& rules, const std::vector<std::string>& allowed, const std::string& target) {
  return std::any_of(allowed.begin(), allowed.end(),
                     [&](const std::string& a) { return a == target || (!rules.count(a) && Under(target, a)); });
}

struct Include {
  std::string file;
  int line;
  std::string target;
};

// Quoted includes of the sources below the given top folders.
std::vector<Include> QuotedIncludes(const fs::path& root, const std::set<std::string>& tops) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::vector<Include> result;
  for (const std::string& top : tops) {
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
    if (target.empty() || !Allows(rules, rules.at(own), target))
      bad.push_back(inc.file + ":" + std::to_string(inc.line) + ": " + own + " may not include \"" + inc.target + "\"");
  }
  return bad;
}

const Rules& ProjectRules() {
  static const Rules rules = ParseStack(ReadFile(fs::path(kibtest::SourceDir().toStdString()) / "ARCHITECTURE.md"));
  return rules;
}

std::set<std::string> TopFolders(const Rules& rules) {
  std::set<std::string> tops;
  for (const auto& [folder, allowed] : rules) tops.insert(folder.substr(0, folder.find('/')));
  return tops;
}

}  // namespace

TEST(IncludeStack, EveryIncludeOfTheProgramStaysInTheStack) {
  const Rules& rules = ProjectRules();
  ASSERT_TRUE(rules.count("core/state") && rules.count("ui") && rules.count("workspace"))
      << "ARCHITECTURE.md holds no stack block";
  const fs::path root(kibtest::SourceDir().toStdString());
  const std::vector<Include> includes = QuotedIncludes(root, TopFolders(rules));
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
      {"zenrol/ZenrolLogin.cpp", "optimisation/KursOptimierung.h", false},
      {"platform/SqlDb.cpp", "core/state/KibDat.h", false},
      {"core/state/KibDat.h", "tests/support/TestEnv.h", false},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> v = Violations(rules, {{c.file, 1, c.target}});
    EXPECT_EQ(v.empty(), c.ok) << c.file << " -> " << c.target;
  }
}

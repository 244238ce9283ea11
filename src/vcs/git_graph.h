#pragma once
// The recent history of a working copy as commits with parents and labels,
// from which the page draws the graph: git's log of every branch, or svn's
// log shaped into one line of history.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/json.h"

namespace bm::vcs {

struct GitCommit {
  std::string hash;
  std::vector<std::string> parents;
  std::vector<std::string> refs;
  std::string subject;
  std::string author;
  std::string date;
};

Json to_json(const std::vector<GitCommit>& commits);

// Nothing (null) when the folder is in no working copy.
Result<std::optional<std::vector<GitCommit>>> history_graph(const std::string& path, uint32_t limit);

std::vector<GitCommit> parse_git_log(std::string_view output);

// svn log --xml entries; revisions above `wc_revision` are "::incoming", the
// newest one the working copy has carries "HEAD -> {branch}".
std::vector<GitCommit> parse_svn_log(std::string_view xml, int64_t wc_revision, const std::string& branch,
                                     int64_t now_seconds);
std::string svn_xml_text(std::string_view entry, std::string_view element);
std::string svn_relative_date(const std::string& date, int64_t now_seconds);

}  // namespace bm::vcs

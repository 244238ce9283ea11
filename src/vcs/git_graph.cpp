/*
 * Builds the commit list for a history graph from git, or from Subversion when git gives no log.
 * history_graph asks git for records with control characters as separators, and parse_git_log cuts
 * them into GitCommit values that to_json can turn into rows. On the Subversion path it reads the
 * branch and working-copy revision from the local database, closes it, and only then runs svn. A
 * path under neither system gives an empty optional, not an error.
 */
#include "vcs/git_graph.h"

#include <algorithm>
#include <chrono>

#include "base/utf8.h"
#include "vcs/svn_wc.h"
#include "vcs/vcsops_overview.h"
#include "vcs/vcsops_repo.h"
#include "vcs/vcsops_runner.h"

namespace bm::vcs {

namespace {

// Keeps empty pieces, so field positions hold: a commit without parents still has its refs at
// index 2. Empty text gives one empty piece.
std::vector<std::string_view> split_on(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  while (true) {
    size_t end = text.find(separator, pos);
    if (end == std::string_view::npos) {
      out.push_back(text.substr(pos));
      return out;
    }
    out.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
}

// Unlike split_on, this drops empty pieces, so an empty parents field gives an empty list.
std::vector<std::string> blank_separated(std::string_view text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = text.find_first_not_of(" \t\r\n", pos);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of(" \t\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    out.emplace_back(text.substr(start, end - start));
    pos = end;
  }
  return out;
}

}  // namespace

Json to_json(const std::vector<GitCommit>& commits) {
  Json out = Json::array();
  for (const auto& c : commits) {
    out.push_back(Json{{"hash", c.hash},
                       {"parents", c.parents},
                       {"refs", c.refs},
                       {"subject", c.subject},
                       {"author", c.author},
                       {"date", c.date}});
  }
  return out;
}

std::vector<GitCommit> parse_git_log(std::string_view output) {
  std::vector<GitCommit> commits;
  for (auto record : split_on(output, '\x1e')) {
    while (!record.empty() && (record.front() == '\n' || record.front() == '\r')) record.remove_prefix(1);
    // The log format ends each record with the separator, so the piece after the last one is
    // blank.
    if (trimmed(record).empty()) continue;
    auto f = split_on(record, '\x1f');
    if (f.size() < 6) continue;
    GitCommit c;
    c.hash = std::string(f[0]);
    c.parents = blank_separated(f[1]);
    if (!trimmed(f[2]).empty()) {
      size_t pos = 0;
      std::string_view refs = f[2];
      // For "HEAD -> main, origin/main" the labels are "HEAD -> main" and "origin/main"; after the
      // last, `end` is the size, so `pos` passes it and the loop ends.
      while (pos <= refs.size()) {
        size_t end = refs.find(", ", pos);
        if (end == std::string_view::npos) end = refs.size();
        std::string label = trimmed(refs.substr(pos, end - pos));
        if (!label.empty()) c.refs.push_back(std::move(label));
        pos = end + 2;
      }
    }
    c.subject = std::string(f[3]);
    c.author = std::string(f[4]);
    c.date = std::string(f[5]);
    commits.push_back(std::move(c));
  }
  return commits;
}

Result<std::optional<std::vector<GitCommit>>> history_graph(const std::string& path, uint32_t limit) {
  // A limit of 0 becomes 1, and 9999 becomes 500.
  const uint32_t n = std::clamp<uint32_t>(limit, 1, 500);
  if (auto log = git_command(path, {"log", "--all", "--date-order", "-n" + std::to_string(n),
                                    "--pretty=format:%H%x1f%P%x1f%D%x1f%s%x1f%an%x1f%ar%x1e"})) {
    return std::optional(parse_git_log(utf8_lossy(*log)));
  }
  auto root = find_svn_root(path);
  if (!root) return std::optional<std::vector<GitCommit>>();
  auto db = open_wc_db(*root);
  if (!db.ok()) {
    return Error::msg("작업 사본(.svn/wc.db)을 열지 못했어요. TortoiseSVN 이 쓰는 중일 수 있어요 — '다시 확인'을 눌러 주세요.");
  }
  std::string repos_path;
  {
    sqlite3_stmt* q = nullptr;
    int rc = sqlite3_prepare_v2(db.value().get(),
                                "SELECT repos_path FROM nodes WHERE local_relpath = '' AND op_depth = 0", -1, &q,
                                nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(q);
    if (rc != SQLITE_ROW) {
      // The message is copied before finalize, since a later SQLite call may change it. Finalize
      // accepts the null statement left by a failed prepare.
      std::string error = sqlite3_errmsg(db.value().get());
      sqlite3_finalize(q);
      return Error::msg("작업 사본을 읽지 못했어요.\n\n" + error);
    }
    // The text belongs to the statement, so it is copied before finalize. A NULL path leaves
    // `repos_path` empty.
    if (sqlite3_column_type(q, 0) == SQLITE_TEXT) {
      repos_path.assign(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(q, 0)));
    }
    sqlite3_finalize(q);
  }
  const std::string branch = svn_branch_name(repos_path);
  const int64_t wc_revision = svn_wc_revision(db.value().get());
  // Closes the database before svn.exe works on the same working copy; nothing below may use `db`.
  db.value().reset();
  auto program = find_svn_exe();
  if (!program) return Error::msg("서버 기록을 보려면 svn.exe 가 필요해요 (TortoiseSVN 설치 때 '명령줄 도구'를 선택).");
  // HEAD:1 lists the newest first, so the limit keeps the latest commits.
  auto log = run_svn(*program, *root, {"log", "--xml", "-r", "HEAD:1", "-l", std::to_string(n), svn_target(*root)},
                     kLocalTimeout);
  if (!log.ok()) return log.error();
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return std::optional(parse_svn_log(log.value(), wc_revision, branch, std::max<int64_t>(0, now.count())));
}

}  // namespace bm::vcs

// The recovery copies on disk: folder naming, the whole-file replace, which copies count as left
// behind, and the page's requests about them.
#include "recovery_requests.hpp"
#include "recovery_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dosiris::HostRequest;
using dosiris::RecoveryStore;
using dosiris::RecoveryWindow;

std::vector<unsigned char> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::string text_of(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("dosiris-recovery-test-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::map<std::string, std::string> environment;
const char* fake_getenv(const char* name) {
  const auto found = environment.find(name);
  return found == environment.end() ? nullptr : found->second.c_str();
}

#ifndef _WIN32
TEST(RecoveryFolder, FollowsTheStateBaseFolderThenHome) {
  struct Case {
    std::map<std::string, std::string> variables;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {{{"XDG_STATE_HOME", "/state"}, {"HOME", "/home/u"}}, fs::path("/state/com.dosiris.desktop/recovery")},
      {{{"HOME", "/home/u"}}, fs::path("/home/u/.local/state/com.dosiris.desktop/recovery")},
      // A relative or empty base is ignored, as the base directory rules say.
      {{{"XDG_STATE_HOME", "state"}, {"HOME", "/home/u"}}, fs::path("/home/u/.local/state/com.dosiris.desktop/recovery")},
      {{{"XDG_STATE_HOME", ""}, {"HOME", "/home/u"}}, fs::path("/home/u/.local/state/com.dosiris.desktop/recovery")},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    environment = c.variables;
    EXPECT_EQ(dosiris::recovery_folder_from_environment("com.dosiris.desktop", fake_getenv), c.expected);
  }
}
#else
TEST(RecoveryFolder, FollowsLocalAppData) {
  environment = {{"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"}};
  EXPECT_EQ(dosiris::recovery_folder_from_environment("com.dosiris.desktop", fake_getenv),
            fs::path("C:\\Users\\u\\AppData\\Local") / "com.dosiris.desktop" / "recovery");
  environment = {};
  EXPECT_EQ(dosiris::recovery_folder_from_environment("com.dosiris.desktop", fake_getenv), std::nullopt);
}
#endif

TEST(RecoveryStore, WritesCreatingTheFolderAndReplacesTheCopyWhole) {
  TempFolder temp;
  RecoveryStore store(temp.path() / "a" / "recovery", "1-test");
  EXPECT_EQ(store.write("w1", bytes_of("first")), std::nullopt);
  EXPECT_EQ(store.write("w1", bytes_of("second, longer")), std::nullopt);
  EXPECT_EQ(file_text(store.copy_path("w1")), "second, longer");
  // Nothing temporary is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(store.folder())) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"1-test-w1.dosiris-recovery", "1-test.lock"}));
}

TEST(RecoveryStore, EachWindowHasItsOwnCopy) {
  TempFolder temp;
  RecoveryStore store(temp.path(), "1-test");
  ASSERT_EQ(store.write("w1", bytes_of("one")), std::nullopt);
  ASSERT_EQ(store.write("w2", bytes_of("two")), std::nullopt);
  EXPECT_EQ(text_of(*store.read_own("w1")), "one");
  EXPECT_EQ(text_of(*store.read_own("w2")), "two");
  store.remove("w1");
  EXPECT_EQ(store.read_own("w1"), std::nullopt);
  EXPECT_EQ(text_of(*store.read_own("w2")), "two");
}

TEST(RecoveryStore, ATooLargeCopyIsRefusedAndTheLastOneKept) {
  TempFolder temp;
  RecoveryStore store(temp.path(), "1-test");
  ASSERT_EQ(store.write("w1", bytes_of("kept")), std::nullopt);
  const std::vector<unsigned char> huge(dosiris::max_recovery_bytes + 1, 'x');
  EXPECT_NE(store.write("w1", huge), std::nullopt);
  EXPECT_EQ(text_of(*store.read_own("w1")), "kept");
}

TEST(RecoveryStore, AFolderThatCannotBeMadeIsToldAndTheNextWriteRetries) {
  TempFolder temp;
  // A file where the folder's parent should be: no user, root included, can make it.
  put_file(temp.path() / "blocker", "");
  RecoveryStore store(temp.path() / "blocker" / "recovery", "1-test");
  const auto failure = store.write("w1", bytes_of("plan"));
  ASSERT_NE(failure, std::nullopt);
  EXPECT_FALSE(failure->empty());
  fs::remove(temp.path() / "blocker");
  EXPECT_EQ(store.write("w1", bytes_of("plan")), std::nullopt);
  EXPECT_EQ(text_of(*store.read_own("w1")), "plan");
}

TEST(RecoveryStore, APowerCutMidWriteLeavesThePreviousCopyOffered) {
  TempFolder temp;
  {
    RecoveryStore gone(temp.path(), "7-gone");
    ASSERT_EQ(gone.write("w1", bytes_of("{\"whole\":true}")), std::nullopt);
  }
  // The temporary file of the write the cut interrupted.
  put_file(temp.path() / "7-gone-w1.dosiris-recovery.tmp", "{\"who");
  RecoveryStore store(temp.path(), "8-now");
  EXPECT_EQ(store.left_copies(), (std::vector<std::string>{"7-gone-w1.dosiris-recovery"}));
  EXPECT_EQ(text_of(*store.read_left("7-gone-w1.dosiris-recovery")), "{\"whole\":true}");
}

TEST(RecoveryStore, OnlyCopiesOfProcessesThatNoLongerRunAreLeftNewestFirst) {
  TempFolder temp;
  RecoveryStore running(temp.path(), "1-running");
  ASSERT_EQ(running.write("w1", bytes_of("running")), std::nullopt);
  {
    RecoveryStore older(temp.path(), "2-older");
    ASSERT_EQ(older.write("w1", bytes_of("older")), std::nullopt);
  }
  // A copy whose lock file is gone altogether counts as left too.
  put_file(temp.path() / "3-nolock-w4.dosiris-recovery", "newer");
  fs::last_write_time(temp.path() / "3-nolock-w4.dosiris-recovery",
                      fs::last_write_time(temp.path() / "2-older-w1.dosiris-recovery") + std::chrono::seconds(5));
  // Not copies: other names are never listed, read or moved.
  put_file(temp.path() / "notes.txt", "x");
  put_file(temp.path() / "../escape-w1.dosiris-recovery", "x");
  put_file(temp.path() / "UPPER-w1.dosiris-recovery", "x");
  fs::create_directories(temp.path() / "4-dir-w1.dosiris-recovery");

  RecoveryStore store(temp.path(), "9-me");
  ASSERT_EQ(store.write("w1", bytes_of("mine")), std::nullopt);
  EXPECT_EQ(store.left_copies(),
            (std::vector<std::string>{"3-nolock-w4.dosiris-recovery", "2-older-w1.dosiris-recovery"}));
  EXPECT_EQ(store.read_left("1-running-w1.dosiris-recovery"), std::nullopt);
  EXPECT_EQ(store.read_left("9-me-w1.dosiris-recovery"), std::nullopt);
  EXPECT_FALSE(store.discard_left("1-running-w1.dosiris-recovery"));
  EXPECT_FALSE(store.set_aside_left("notes.txt"));
  fs::remove(temp.path().parent_path() / "escape-w1.dosiris-recovery");
}

TEST(RecoveryStore, ARefusedCopyIsSetAsideNotDeletedAndADiscardedOneGoes) {
  TempFolder temp;
  put_file(temp.path() / "5-a-w1.dosiris-recovery", "not json");
  put_file(temp.path() / "5-a-w2.dosiris-recovery", "{}");
  RecoveryStore store(temp.path(), "9-me");
  EXPECT_TRUE(store.set_aside_left("5-a-w1.dosiris-recovery"));
  EXPECT_EQ(file_text(temp.path() / "5-a-w1.dosiris-recovery.set-aside"), "not json");
  EXPECT_TRUE(store.discard_left("5-a-w2.dosiris-recovery"));
  EXPECT_FALSE(fs::exists(temp.path() / "5-a-w2.dosiris-recovery"));
  EXPECT_TRUE(store.left_copies().empty());
  // A second copy refused under the same name keeps the first one set aside.
  put_file(temp.path() / "5-a-w1.dosiris-recovery", "again");
  EXPECT_TRUE(store.set_aside_left("5-a-w1.dosiris-recovery"));
  EXPECT_EQ(file_text(temp.path() / "5-a-w1.dosiris-recovery.set-aside"), "not json");
  EXPECT_EQ(file_text(temp.path() / "5-a-w1.dosiris-recovery.set-aside-1"), "again");
}

TEST(RecoveryStore, AReadStopsOneBytePastTheLimit) {
  TempFolder temp;
  put_file(temp.path() / "5-a-w1.dosiris-recovery", std::string(dosiris::max_recovery_bytes + 100, 'x'));
  RecoveryStore store(temp.path(), "9-me");
  EXPECT_EQ(store.read_left("5-a-w1.dosiris-recovery")->size(), dosiris::max_recovery_bytes + 1);
}

TEST(RecoveryStore, AProcessWithoutCopiesLeavesNoLockBehind) {
  TempFolder temp;
  {
    RecoveryStore store(temp.path(), "1-test");
    ASSERT_EQ(store.write("w1", bytes_of("x")), std::nullopt);
    store.remove("w1");
  }
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

// The page's side of the contract, through the one function every host answers with.
struct Answer {
  int status;
  std::string body;
};

Answer ask(RecoveryStore* store, RecoveryWindow& window, std::string_view method, std::string_view path,
           std::string_view body = {}) {
  const auto bytes = bytes_of(body);
  const auto response = dosiris::answer_recovery_request(store, window, HostRequest{method, path, bytes});
  if (!response) return {0, "not a recovery path"};
  return {response->status, text_of(response->body)};
}

TEST(RecoveryRequests, ThePageWritesReadsBackAfterALossAndRemovesItsCopy) {
  TempFolder temp;
  RecoveryStore store(temp.path(), "1-test");
  RecoveryWindow window{.key = "w3"};
  EXPECT_EQ(ask(&store, window, "POST", "/recovery/own", "{\"plan\":1}").status, 200);
  EXPECT_EQ(file_text(store.copy_path("w3")), "{\"plan\":1}");
  // Only a page reloaded after a lost web process gets its copy back, and once.
  EXPECT_EQ(ask(&store, window, "GET", "/recovery/own").status, 204);
  window.restore_after_loss = true;
  const Answer restored = ask(&store, window, "GET", "/recovery/own");
  EXPECT_EQ(restored.status, 200);
  EXPECT_EQ(restored.body, "{\"plan\":1}");
  EXPECT_EQ(ask(&store, window, "GET", "/recovery/own").status, 204);
  EXPECT_EQ(ask(&store, window, "POST", "/recovery/own/remove").status, 200);
  EXPECT_FALSE(fs::exists(store.copy_path("w3")));
}

TEST(RecoveryRequests, LeftCopiesAreListedReadAndAnswered) {
  TempFolder temp;
  put_file(temp.path() / "5-a-w1.dosiris-recovery", "one");
  put_file(temp.path() / "5-a-w2.dosiris-recovery", "two");
  fs::last_write_time(temp.path() / "5-a-w2.dosiris-recovery",
                      fs::last_write_time(temp.path() / "5-a-w1.dosiris-recovery") + std::chrono::seconds(5));
  RecoveryStore store(temp.path(), "9-me");
  RecoveryWindow window{.key = "w1"};
  EXPECT_EQ(ask(&store, window, "GET", "/recovery/left").body,
            "[\"5-a-w2.dosiris-recovery\",\"5-a-w1.dosiris-recovery\"]");
  EXPECT_EQ(ask(&store, window, "GET", "/recovery/left/5-a-w1.dosiris-recovery").body, "one");
  EXPECT_EQ(ask(&store, window, "POST", "/recovery/left/5-a-w1.dosiris-recovery/discard").status, 200);
  EXPECT_EQ(ask(&store, window, "POST", "/recovery/left/5-a-w2.dosiris-recovery/set-aside").status, 200);
  EXPECT_EQ(ask(&store, window, "GET", "/recovery/left").body, "[]");
}

TEST(RecoveryRequests, HostileOrUnknownRequestsTouchNothing) {
  TempFolder temp;
  put_file(temp.path() / "5-a-w1.dosiris-recovery", "one");
  put_file(temp.path() / "secret.txt", "secret");
  RecoveryStore store(temp.path(), "9-me");
  RecoveryWindow window{.key = "w1"};
  const std::pair<std::string_view, std::string_view> refused[] = {
      {"GET", "/recovery/left/secret.txt"},
      {"GET", "/recovery/left/..%2Fsecret.txt"},
      {"GET", "/recovery/left/../secret.txt"},
      {"POST", "/recovery/left/secret.txt/discard"},
      {"POST", "/recovery/left/5-a-w1.dosiris-recovery/rename"},
      {"POST", "/recovery/left/5-a-w1.dosiris-recovery"},
      {"GET", "/recovery/left/"},
      {"DELETE", "/recovery/own"},
      {"GET", "/recovery/own/remove"},
  };
  for (const auto& [method, path] : refused) {
    const Answer answer = ask(&store, window, method, path);
    EXPECT_TRUE(answer.status == 404 || answer.status == 405) << method << " " << path << " " << answer.status;
  }
  EXPECT_EQ(file_text(temp.path() / "5-a-w1.dosiris-recovery"), "one");
  EXPECT_EQ(file_text(temp.path() / "secret.txt"), "secret");
  EXPECT_EQ(ask(&store, window, "GET", "/recovery").status, 0);
  EXPECT_EQ(ask(&store, window, "GET", "/recoveryleft").status, 0);
  EXPECT_EQ(ask(&store, window, "GET", "/index.html").status, 0);
}

TEST(RecoveryRequests, WithoutAFolderWritesFailWithAReasonAndNothingIsLeft) {
  RecoveryWindow window{.key = "w1"};
  const Answer write = ask(nullptr, window, "POST", "/recovery/own", "{}");
  EXPECT_EQ(write.status, 507);
  EXPECT_FALSE(write.body.empty());
  EXPECT_EQ(ask(nullptr, window, "GET", "/recovery/left").body, "[]");
}

}  // namespace

namespace {

TEST(RecoveryLosses, TheThirdLossWithinAMinuteStopsTheReloads) {
  using std::chrono::seconds;
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  std::deque<std::chrono::steady_clock::time_point> losses;
  EXPECT_FALSE(dosiris::loss_repeats(losses, start));
  EXPECT_FALSE(dosiris::loss_repeats(losses, start + seconds(30)));
  // The first loss is a minute old by now: two within the last minute.
  EXPECT_FALSE(dosiris::loss_repeats(losses, start + seconds(60)));
  EXPECT_TRUE(dosiris::loss_repeats(losses, start + seconds(61)));
}

TEST(RecoveryLosses, TheWindowNamesTheCopyInEachLanguage) {
  for (const auto language : {dosiris::HostLanguage::english, dosiris::HostLanguage::french, dosiris::HostLanguage::chinese}) {
    for (const auto& text : {dosiris::repeated_loss_text(language, "/home/u/.local/state/x.dosiris-recovery"),
                             dosiris::lost_view_text(language, "/home/u/.local/state/x.dosiris-recovery")}) {
      EXPECT_NE(text.find("/home/u/.local/state/x.dosiris-recovery"), std::string::npos) << text;
    }
  }
  EXPECT_NE(dosiris::repeated_loss_text(dosiris::HostLanguage::french, "p"),
            dosiris::repeated_loss_text(dosiris::HostLanguage::english, "p"));
}

}  // namespace

namespace {

std::string page_source(std::string_view file) {
  const auto path = std::filesystem::path(DOSIRIS_FRONTEND_SOURCE_DIR) / "scripts" / file;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path.string();
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The page writes the same paths as literals, resolved against its document at the origin's root.
TEST(RecoveryContract, ThePageAsksAtThePathsTheHostAnswers) {
  const std::string copy = page_source("plan/recoveryCopy.js");
  const std::pair<std::string_view, std::string_view> names[] = {
      {"RECOVERY_OWN_PATH", dosiris::recovery_own_path.substr(1)},
      {"RECOVERY_OWN_REMOVE_PATH", dosiris::recovery_own_remove_path.substr(1)},
      {"RECOVERY_LEFT_PATH", dosiris::recovery_left_path.substr(1)},
      {"RECOVERY_DISCARD_ACTION", dosiris::recovery_discard_action},
      {"RECOVERY_SET_ASIDE_ACTION", dosiris::recovery_set_aside_action},
  };
  for (const auto& [name, value] : names) {
    const std::string line = "export const " + std::string(name) + " = '" + std::string(value) + "';";
    EXPECT_NE(copy.find(line), std::string::npos) << line;
  }
}

}  // namespace

#include "plan_at_start.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <unistd.h>

namespace {

using dosiris::PlanAtStart;
using dosiris::answer_plan_request;
using dosiris::max_plan_bytes;
using dosiris::read_plan_argument;

class PlanFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("dosiris-plan-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string write(const std::string& name, const std::string& content) {
    const auto path = folder_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  std::filesystem::path folder_;
};

std::string text(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST_F(PlanFolder, FirstArgumentIsReadAndTheOthersIgnored) {
  const std::string plan = write("a.dosiris", "{\"format\":\"dosiris-plan\"}\n");
  const std::string other = write("b.dosiris", "other");
  const std::array<const char*, 3> arguments{plan.c_str(), other.c_str(), "--anything"};
  const auto read = read_plan_argument(arguments);
  ASSERT_TRUE(read && read->bytes);
  EXPECT_EQ(text(*read->bytes), "{\"format\":\"dosiris-plan\"}\n");
}

TEST_F(PlanFolder, NoArgumentMeansNoPlan) { EXPECT_FALSE(read_plan_argument(std::span<const char* const>{})); }

TEST_F(PlanFolder, MissingFileDirectoryAndDeviceAreUnreadable) {
  const std::string missing = (folder_ / "missing.dosiris").string();
  const std::string folder = folder_.string();
  for (const char* path : {missing.c_str(), folder.c_str(), "/dev/zero"}) {
    const std::array<const char*, 1> arguments{path};
    const auto read = read_plan_argument(arguments);
    ASSERT_TRUE(read) << path;
    EXPECT_FALSE(read->bytes) << path;
  }
}

TEST_F(PlanFolder, ReadsNoMoreThanOneBytePastTheLimit) {
  const std::string at_limit = write("limit.dosiris", std::string(max_plan_bytes, 'a'));
  const std::string over = write("over.dosiris", std::string(max_plan_bytes * 3, 'a'));
  const std::string empty = write("empty.dosiris", "");
  const auto size_read = [](const std::string& path) {
    const std::array<const char*, 1> arguments{path.c_str()};
    return read_plan_argument(arguments)->bytes->size();
  };
  EXPECT_EQ(size_read(at_limit), max_plan_bytes);
  EXPECT_EQ(size_read(over), max_plan_bytes + 1);
  EXPECT_EQ(size_read(empty), 0U);
}

TEST(PlanRequest, HandedOverOnceThenNotFound) {
  std::optional<PlanAtStart> pending = PlanAtStart{.bytes = std::vector<unsigned char>{'{', '}'}};
  const auto first = answer_plan_request("/plan-at-start", pending);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(first->content_type, "application/x-dosiris-plan");
  EXPECT_EQ(text(first->body), "{}");
  const auto second = answer_plan_request("/plan-at-start", pending);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 404);
  EXPECT_NE(second->content_type, "application/x-dosiris-plan");
  EXPECT_TRUE(second->body.empty());
}

TEST(PlanRequest, UnreadableFileIsAnErrorOfThePlanType) {
  std::optional<PlanAtStart> pending = PlanAtStart{};
  const auto answer = answer_plan_request("/plan-at-start", pending);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 500);
  EXPECT_EQ(answer->content_type, "application/x-dosiris-plan");
  EXPECT_FALSE(pending);
}

TEST(PlanRequest, OtherPathsAreLeftToServeAndKeepThePlan) {
  std::optional<PlanAtStart> pending = PlanAtStart{.bytes = std::vector<unsigned char>{'x'}};
  for (const char* path : {"/", "/index.html", "/plan-at-start/", "/plan-at-start.html", "/Plan-At-Start", "/%70lan-at-start"}) {
    EXPECT_FALSE(answer_plan_request(path, pending)) << path;
  }
  EXPECT_TRUE(pending);
}

}  // namespace

/*
 * Checks the maths helpers against values worked out by hand, two equally seeded random streams
 * against each other, and the log through both a capturing subscriber and the file it writes.
 */
#include "Platform/Core/Log.h"
#include "Platform/Core/Math.h"
#include "Platform/Core/Random.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace Core;

TEST(MathTest, MoveTowardsLandsExactlyAndRepeatWraps) {
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 1, 0.3f), 0.3f);
  // A full step would reach 1.2, so the result has to be clamped to the target.
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.9f, 1, 0.3f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(1, -1, 0.5f), 0.5f);
  Vector3 v = Vector3::MoveTowards({0, 0, 0}, {0, 10, 0}, 4);
  EXPECT_EQ(v, Vector3(0, 4, 0));
  EXPECT_EQ(Vector3::MoveTowards({0, 9, 0}, {0, 10, 0}, 4), Vector3(0, 10, 0));
  EXPECT_FLOAT_EQ(Mathf::Repeat(12, 10), 2);
  // The result takes the sign of the length: -1 wraps to 9, where fmod would give -1.
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 10), 9);
  EXPECT_EQ(Vector3(1.234f, -5, 0).ToString(), "(1.23, -5.00, 0.00)");
}

TEST(MathTest, ColourHexParsing) {
  Color c;
  ASSERT_TRUE(Color::TryParseHex("#FF8000", c));
  EXPECT_EQ(c.R8(), 255);
  EXPECT_EQ(c.G8(), 128);
  EXPECT_EQ(c.B8(), 0);
  EXPECT_EQ(c.A8(), 255);
  // The leading # is optional, and a fourth pair of digits sets alpha: hex 80 is 128. With six
  // digits alpha is 255.
  ASSERT_TRUE(Color::TryParseHex("00000080", c));
  EXPECT_EQ(c.A8(), 128);
  EXPECT_FALSE(Color::TryParseHex("#GG0000", c));
  EXPECT_FALSE(Color::TryParseHex("#FFF", c));
}

TEST(RandomTest, SeededStreamsRepeatAndStayInRange) {
  Random a(42), b(42);
  std::set<int> ints;
  for (int i = 0; i < 1000; ++i) {
    float fa = a.Range(-1.0f, 1.0f);
    EXPECT_EQ(fa, b.Range(-1.0f, 1.0f));
    EXPECT_GE(fa, -1.0f);
    EXPECT_LE(fa, 1.0f);
    int n = a.Range(0, 5);
    // The value is dropped, but the draw keeps b level with a; without it the float comparison
    // would fail on the next pass.
    b.Range(0, 5);
    EXPECT_GE(n, 0);
    // The integer range excludes its upper bound, while the float check above admits it.
    EXPECT_LT(n, 5);
    ints.insert(n);
  }
  EXPECT_EQ(ints.size(), 5u);
  EXPECT_EQ(a.Range(3, 3), 3) << "an empty range yields its start";
}

TEST(LogTest, SubscribersSeeEntriesWithTheirTypeAndLevel) {
  Testing::LogCapture log;
  Log::Info("hello {}", 1);
  Log::Warning("careful");
  Log::Assert(false, "broken invariant");
  Log::Assert(true, "never shown");
  try {
    throw std::runtime_error("kaput");
  } catch (...) {
    Log::Exception(std::current_exception(), "step");
  }
  // Five log calls give four entries, because an assertion that holds writes nothing.
  ASSERT_EQ(log.Entries().size(), 4u);
  EXPECT_EQ(log.Entries()[0].Message, "hello 1");
  EXPECT_EQ(log.Entries()[0].Type, LogType::Log);
  EXPECT_EQ(log.Entries()[1].Type, LogType::Warning);
  EXPECT_EQ(log.Entries()[2].Type, LogType::Assert);
  EXPECT_EQ(log.Entries()[3].Type, LogType::Exception);
  EXPECT_EQ(log.Entries()[3].Message, "step: kaput");
  EXPECT_NE(log.Entries()[3].StackTrace.find("runtime_error"), std::string::npos);
}

TEST(LogTest, LinesGoToTheRotatingFileInTheDataFolder) {
  Testing::TempDir dir;
  Log::InitFile(dir.Path());
  Log::Info("written to the file 日志");
  // Shutting down comes before the read, as a line could otherwise still be waiting in a buffer.
  Log::Shutdown();
  std::ifstream in(dir.File("logs/towerstack.log"));
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("[info] written to the file 日志"), std::string::npos) << text;
}

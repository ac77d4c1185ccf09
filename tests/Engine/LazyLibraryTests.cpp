/*
 * Checks that a shared library is opened on first need and that a failure is logged as one error
 * however many look-ups follow. A library is built from candidate names, tried in order, and the
 * text that starts its error message; Load() or a look-up sets off the attempt. The last test
 * needs libz.so.1 on the machine.
 */
#include "Platform/Engine/LazyLibrary.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

using Testing::LogCapture;

TEST(LazyLibraryTest, AMissingLibraryFailsEveryLookUpAndSaysOnceWhichAndWhatStopsWorking) {
  LogCapture log;
  Engine::LazyLibrary library({"libtowerstack-absent.so.7", "libtowerstack-absent.so"}, "Nothing can be fetched");
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_EQ(library.Error(), "") << "not tried before first use";
  EXPECT_EQ(library.Symbol("absent_open"), nullptr);
  EXPECT_EQ(library.Symbol("absent_close"), nullptr);
  EXPECT_FALSE(library.Load());
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_NE(library.Error().find("libtowerstack-absent.so.7"), std::string::npos) << library.Error();
  // Two look-ups and a Load() have failed by now, yet they share a single error.
  ASSERT_EQ(log.CountAtLevel(Core::LogLevel::Error), 1u);
  EXPECT_EQ(log.Count("Nothing can be fetched: the shared library libtowerstack-absent.so.7"), 1u);
}

TEST(LazyLibraryTest, AQuietFirstTryLeavesTheErrorToTheFirstUse) {
  LogCapture log;
  Engine::LazyLibrary library({"libtowerstack-absent.so.7"}, "No sound");
  // The quiet attempt fails without logging, and the look-up below still has to report it.
  EXPECT_FALSE(library.Load(true));
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 0u);
  EXPECT_EQ(library.Symbol("absent_play"), nullptr);
  EXPECT_EQ(log.Count("No sound: the shared library libtowerstack-absent.so.7"), 1u);
}

TEST(LazyLibraryTest, ThePresentCandidateIsOpenedOnFirstUseAndAnUnknownFunctionIsAnError) {
  LogCapture log;
  Engine::LazyLibrary library({"libtowerstack-absent.so.7", "libz.so.1"}, "Nothing is packed");
  EXPECT_FALSE(library.IsLoaded());
  using Version = const char* (*)();
  // Symbol() gives an untyped address, so the cast must match zlib's own signature for the
  // function.
  auto version = reinterpret_cast<Version>(library.Symbol("zlibVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_STRNE(version(), "");
  EXPECT_TRUE(library.IsLoaded());
  EXPECT_TRUE(Engine::IsSharedLibraryMapped("libz.so"));
  // A failed earlier candidate is no error once a later one opens.
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 0u);
  EXPECT_EQ(library.Symbol("zlib_has_no_such_function"), nullptr);
  EXPECT_EQ(log.Count("libtowerstack-absent.so.7 has no function zlib_has_no_such_function"), 1u)
      << "named by the first candidate: the soname the program asks for";
}

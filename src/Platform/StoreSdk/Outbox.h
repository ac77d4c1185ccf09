// Scores the online backend could not deliver, kept in the local store's database file
// (table `outbox`) until the next successful sign-in sends them. A resend is harmless:
// the service keeps each player's best.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace StoreSdk {

struct OutboxItem {
  int64_t Id = 0;
  std::string LeaderboardId;
  int64_t Score = 0;
  std::string Replay;
};

class Outbox {
 public:
  static constexpr size_t kMaxItems = 100;  // the oldest go first beyond this

  // Opens the file as the local store does (Core::OpenDatabaseRecovering: a damaged file
  // is moved aside for a fresh one); throws SdkError(StorageError) when it cannot be used.
  explicit Outbox(const std::string& databaseFile);
  ~Outbox();
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

  void Add(const std::string& leaderboardId, int64_t score, const std::string& replay);
  std::vector<OutboxItem> Items() const;
  void Remove(int64_t id);

 private:
  sqlite3* _db = nullptr;
};

}  // namespace StoreSdk

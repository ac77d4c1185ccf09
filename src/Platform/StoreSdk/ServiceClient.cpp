/*
 * Runs JSON requests on curl easy handles handed to the engine's transfer pool, and turns each
 * outcome into a ServiceAnswer for the caller's handler. Send builds a transfer, registers its
 * pointer in the Shared set and hands it over; on completion the transfer erases itself from that
 * set, and calls the handler only if it was still there. The client owns the set while transfers
 * hold it weakly, so clearing it or destroying the client silences pending handlers.
 * CheckServiceUrl produces the slash-trimmed base that Send joins to a path.
 */
#include "Platform/StoreSdk/ServiceClient.h"

#include "Platform/Engine/Web/WebTransfers.h"
#include "Platform/StoreSdk/Records.h"

#include <curl/curl.h>

#include <set>

namespace StoreSdk {

namespace {

// 1,048,576 bytes; an answer is collected whole in memory before it is parsed.
constexpr size_t kMaxAnswerBytes = 1 << 20;

// curl's URL parser gives an IPv6 host with its brackets, hence "[::1]" beside the bare spelling.
bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]" || host == "::1" || host.rfind("127.", 0) == 0;
}

}  // namespace

std::string ServiceAnswer::Message() const {
  // The service's own words win whatever the status. The type checks come first so that a null or
  // array body, or a message that is not a string, falls through instead of throwing.
  if (Body.is_object() && Body.contains("message") && Body["message"].is_string()) return Body["message"];
  if (!Reached()) return Error.empty() ? "the leaderboard service was not reached" : Error;
  return "the leaderboard service answered " + std::to_string(Status);
}

std::string CheckServiceUrl(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) throw SdkError(ResultCode::InvalidArgument, "out of memory");
  std::string scheme, host;
  // With flags 0 curl guesses no scheme, so "example.com" alone is refused as not being a URL.
  bool parsed = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  if (parsed) {
    char* part = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part) scheme = part;
    curl_free(part);
    // Reset so that a failed host lookup does not free the scheme string a second time.
    part = nullptr;
    if (curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) host = part;
    curl_free(part);
  }
  curl_url_cleanup(u);
  if (!parsed || host.empty()) throw SdkError(ResultCode::InvalidArgument, "the service URL is not a URL");
  if (scheme == "https") return url.back() == '/' ? url.substr(0, url.size() - 1) : url;
  if (scheme == "http" && IsLoopbackHost(host)) return url.back() == '/' ? url.substr(0, url.size() - 1) : url;
  throw SdkError(ResultCode::InvalidArgument, "the service URL must be https:// (http:// only on this machine)");
}

// The pointers serve as identities for lookup and erasing; the set does not keep a transfer alive.
struct ServiceClient::Shared {
  std::set<Engine::WebTransfer*> Running;
};

namespace {

class JsonTransfer final : public Engine::WebTransfer {
 public:
  CURL* Easy = nullptr;
  curl_slist* Headers = nullptr;
  // curl reads the POST body from here without copying it, so it must live as long as the handle.
  std::string RequestBody;
  std::string Received;
  bool TooLarge = false;
  char ErrorText[CURL_ERROR_SIZE] = {};
  ServiceClient::Handler Done;
  std::weak_ptr<ServiceClient::Shared> Owner;

  ~JsonTransfer() override {
    // The handle goes first because it still refers to the header list.
    if (Easy) curl_easy_cleanup(Easy);
    if (Headers) curl_slist_free_all(Headers);
  }

  // Called by curl for each chunk. Returning less than it was given makes curl abort the transfer:
  // with 1,048,000 bytes held, a chunk of 1,000 would pass the limit and is refused whole.
  // TooLarge lets OnTransferDone tell this from other write errors.
  static size_t Write(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<JsonTransfer*>(self);
    if (t->Received.size() + size * n > kMaxAnswerBytes) {
      t->TooLarge = true;
      return 0;
    }
    t->Received.append(data, size * n);
    return size * n;
  }

 protected:
  void OnTransferDone(int curlCode) override {
    auto owner = Owner.lock();
    if (!owner || !owner->Running.erase(this)) return;  // dropped
    ServiceAnswer a;
    // CURLE_OK means that an HTTP answer came, whatever its status: a 404 lands here too, with
    // Status 404 and an empty Error.
    if (curlCode == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(Easy, CURLINFO_RESPONSE_CODE, &status);
      a.Status = static_cast<int>(status);
      // Parsing with exceptions off yields a discarded value for an empty or malformed answer; it
      // becomes null below, and Status still counts as reached.
      a.Body = nlohmann::json::parse(Received, nullptr, false);
      if (a.Body.is_discarded()) a.Body = nullptr;
    } else {
      a.Error = TooLarge ? "the service's answer is too large"
                         : std::string("the leaderboard service was not reached: ") +
                               (ErrorText[0] ? ErrorText : curl_easy_strerror(static_cast<CURLcode>(curlCode)));
    }
    auto done = std::move(Done);
    if (done) done(a);
  }
  void OnTransferAbandoned() override {}
};

}  // namespace

ServiceClient::ServiceClient(std::string baseUrl, int timeoutMs)
    : _shared(std::make_shared<Shared>()), _base(std::move(baseUrl)), _timeoutMs(timeoutMs) {}

ServiceClient::~ServiceClient() { DropAll(); }

// Forgets the registrations without stopping the network work; a transfer that finishes later
// finds no entry and returns quietly.
void ServiceClient::DropAll() { _shared->Running.clear(); }

size_t ServiceClient::Running() const { return _shared->Running.size(); }

void ServiceClient::Send(const std::string& path, const std::optional<nlohmann::json>& body, const std::string& token,
                         Handler handler) {
  auto& transfers = Engine::WebTransfers::Current();
  auto t = std::make_shared<JsonTransfer>();
  t->Done = std::move(handler);
  t->Owner = _shared;
  t->Easy = curl_easy_init();
  // Reports a failure at a later point through Defer, so the handler does not run inside Send. The
  // deferred function holds the transfer, keeping its address valid as a key, but holds the set
  // weakly, so it may outlive the client.
  auto failLater = [this, &transfers](std::shared_ptr<JsonTransfer> t, std::string why) {
    std::weak_ptr<Shared> owner = _shared;
    _shared->Running.insert(t.get());
    transfers.Defer([t, owner, why] {
      auto o = owner.lock();
      if (!o || !o->Running.erase(t.get())) return;
      ServiceAnswer a;
      a.Error = why;
      if (t->Done) t->Done(a);
    });
  };
  if (!t->Easy) return failLater(t, "out of memory");
  CURL* e = t->Easy;
  const std::string url = _base + path;
  // curl copies this string, as it does the header strings below, so locals and temporaries are
  // enough.
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for time-outs, which do not mix with threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1");
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(_timeoutMs));
  // Connecting gets at most 5 seconds of the total: a time-out of 8000 ms allows 5000 to connect,
  // one of 3000 allows 3000.
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(_timeoutMs, 5000)));
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->ErrorText);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &JsonTransfer::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  t->Headers = curl_slist_append(t->Headers, "Accept: application/json");
  if (!token.empty()) t->Headers = curl_slist_append(t->Headers, ("Authorization: Bearer " + token).c_str());
  if (body) {
    t->RequestBody = body->dump();
    t->Headers = curl_slist_append(t->Headers, "Content-Type: application/json");
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->RequestBody.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->RequestBody.size()));
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->Headers);
  // Registered before Add, since a completion that finds no entry is taken for a dropped request.
  _shared->Running.insert(t.get());
  if (!transfers.Add(t, e)) {
    // failLater registers the transfer again, so Running counts it until the deferred answer is
    // given.
    _shared->Running.erase(t.get());
    failLater(t, "the request could not be started");
  }
}

}  // namespace StoreSdk

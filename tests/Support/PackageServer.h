// A loopback static file server for package tests, with faults injected per file name:
// an HTTP status, a redirect, a connection cut after N bytes, a corrupted byte, extra
// bytes, a delay before answering, slow chunks, and ignoring Range. Counts requests and
// the Range headers it was sent. Header-only (see LoopbackHttpServer.h).
#pragma once

#include "Support/LoopbackHttpServer.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Testing {

struct ServeFault {
  int Status = 0;              // answer with this status and no body
  std::string RedirectTo;      // answer with a 302 to this URL ("self": to the same URL)
  int64_t CutAfter = -1;       // close the connection after this many body bytes
  bool CorruptByte = false;    // flip one byte in the middle
  int64_t ExtraBytes = 0;      // send this many bytes more than the file has
  int DelayMs = 0;             // wait before the first byte
  bool IgnoreRange = false;    // always send the whole file with 200
  int ChunkBytes = 0;          // with ChunkDelayMs: send in chunks this big...
  int ChunkDelayMs = 0;        // ...with this pause between them
  int Times = -1;              // how many requests it applies to (-1: all)
};

class PackageServer {
 public:
  explicit PackageServer(std::string root) : _root(std::move(root)) {
    _http.Server().set_keep_alive_max_count(1);
    _http.Server().Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
    _http.Start();
  }

  void SetRoot(std::string root) {
    std::lock_guard<std::mutex> lock(_mutex);
    _root = std::move(root);
  }
  void SetFault(const std::string& file, ServeFault fault) {
    std::lock_guard<std::mutex> lock(_mutex);
    _faults[file] = fault;
  }
  void ClearFaults() {
    std::lock_guard<std::mutex> lock(_mutex);
    _faults.clear();
  }
  int Requests(const std::string& file) {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests[file];
  }
  int TotalRequests() {
    std::lock_guard<std::mutex> lock(_mutex);
    int n = 0;
    for (auto& [f, c] : _requests) n += c;
    return n;
  }
  std::vector<std::string> RangeHeaders(const std::string& file) {
    std::lock_guard<std::mutex> lock(_mutex);
    return _ranges[file];
  }
  std::string Url() const { return _http.Url(""); }
  int Port() const { return _http.Port(); }

 private:
  void Serve(const httplib::Request& req, httplib::Response& res) {
    std::string file = req.matches[1];
    ServeFault fault;
    std::string root;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      ++_requests[file];
      if (req.has_header("Range")) _ranges[file].push_back(req.get_header_value("Range"));
      auto it = _faults.find(file);
      if (it != _faults.end() && it->second.Times != 0) {
        fault = it->second;
        if (it->second.Times > 0) --it->second.Times;
      }
      root = _root;
    }
    if (fault.DelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(fault.DelayMs));
    if (!fault.RedirectTo.empty()) {
      res.set_redirect(fault.RedirectTo == "self" ? Url() + "/" + file : fault.RedirectTo);
      return;
    }
    if (fault.Status) {
      res.status = fault.Status;
      return;
    }
    std::filesystem::path path = std::filesystem::path(root) / file;
    std::ifstream in(path, std::ios::binary);
    if (file.find("..") != std::string::npos || !in) {
      res.status = 404;
      return;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    auto body = std::make_shared<std::string>(ss.str());
    if (fault.CorruptByte && !body->empty()) (*body)[body->size() / 2] ^= 0x5a;
    if (fault.ExtraBytes) body->append(static_cast<size_t>(fault.ExtraBytes), 'x');
    // The library answers Range requests by itself; a server that ignores them must not.
    if (fault.IgnoreRange) const_cast<httplib::Request&>(req).ranges.clear();
    if (fault.CutAfter < 0 && fault.ChunkBytes == 0) {
      res.set_content(*body, "application/octet-stream");
      return;
    }
    res.set_content_provider(body->size(), "application/octet-stream",
                             [body, fault](size_t offset, size_t length, httplib::DataSink& sink) {
                               size_t sent = 0;
                               size_t chunk = fault.ChunkBytes > 0 ? static_cast<size_t>(fault.ChunkBytes) : length;
                               while (sent < length) {
                                 size_t n = std::min(chunk, length - sent);
                                 if (fault.CutAfter >= 0 && static_cast<int64_t>(sent + n) > fault.CutAfter) {
                                   n = static_cast<size_t>(fault.CutAfter) - sent;
                                   if (n) sink.write(body->data() + offset + sent, n);
                                   return false;  // drops the connection
                                 }
                                 if (!sink.write(body->data() + offset + sent, n)) return false;
                                 sent += n;
                                 if (fault.ChunkDelayMs && sent < length)
                                   std::this_thread::sleep_for(std::chrono::milliseconds(fault.ChunkDelayMs));
                               }
                               return true;
                             });
  }

  std::mutex _mutex;
  std::string _root;
  std::map<std::string, ServeFault> _faults;
  std::map<std::string, int> _requests;
  std::map<std::string, std::vector<std::string>> _ranges;
  // Last, so it stops (and its threads end) before the tables its handler uses go.
  LoopbackHttpServer _http;
};

}  // namespace Testing

/*
 * Downloads images from an HTTP server on loopback through WebImageRequest and checks the texture,
 * the result, the error text and the moment of the callback. The server answers on threads of its
 * own, so the tests wait by stepping frames of their app until something has arrived. The fixture
 * sets up the routes and Fetch does the usual send and wait, while the tests on misuse, abort and
 * await drive the request by hand. The last two tests need no fixture: one ends the application
 * during a download, the other reads image headers straight from memory.
 */
#include "Platform/Async/Scheduler.h"
#include "Platform/Async/WebRequestAwait.h"
#include "Platform/Engine/Render/Texture.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/Web/WebImageRequest.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/TestImages.h"

#include <gtest/gtest.h>

#include <atomic>

using Engine::WebImageRequest;
using Engine::WebRequestResult;

namespace {

// The app is declared last and so destroyed first, while the server is still there. Routes are
// registered and png is filled before Start, since the handlers read the fixture from the server's
// threads without a lock.
class WebImageRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counts frames from their very start, so that an answer in the Input phase of the
    // next frame reads as later (the engine's frame count moves on after Input).
    app.App().AddHook(Engine::FramePhase::Input, [this] { ++frames; }, -1000);
    // The colour reads as red, green, blue, alpha from the high byte down; the download test
    // expects the bytes 33 66 cc ff.
    png = Testing::EncodeImage(3, 2, 0x3366ccff);
    auto& s = server.Server();
    s.Get("/avatar.png", [this](const httplib::Request&, httplib::Response& r) { r.set_content(png, "image/png"); });
    s.Get("/avatar.jpg", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(Testing::EncodeImage(16, 8, 0xff0000ff, true), "image/jpeg");
    });
    s.Get("/moved", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/avatar.png"); });
    // The first URL is plain HTTP, so the scheme has to be checked again on the redirect's target.
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/passwd"); });
    // /loop/0 leads to /loop/1, that to /loop/2 and so on without end, so the client has to give
    // up by itself.
    s.Get(R"(/loop/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
      r.set_redirect("/loop/" + std::to_string(std::stoi(q.matches[1]) + 1));
    });
    // Labelled as a PNG, so the refusal has to come from the bytes and not from the content type.
    s.Get("/text", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello, not an image", "image/png"); });
    // Small on the wire but 4097 pixels wide, so it is the picture's dimensions that get it
    // refused, not its length in bytes.
    s.Get("/huge.png", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(Testing::EncodeImage(4097, 1, 0xffffffff), "image/png");
    });
    // One byte more than 10 MiB, 10485761 in all, with the length sent ahead of the body.
    s.Get("/big-declared", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string(10 * 1024 * 1024 + 1, 'x'), "image/png");
    });
    // No length announced: the cap has to be found while the bytes arrive.
    s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& r) {
      // The count is kept in the lambda between calls. 176 blocks of 64 KiB make exactly 11 MiB,
      // which is not yet over the mark, so a client that keeps reading gets 177 blocks before the
      // body ends.
      r.set_chunked_content_provider("image/png", [sent = size_t(0)](size_t, httplib::DataSink& sink) mutable {
        static const std::string block(64 * 1024, 'x');
        if (sent > 11 * 1024 * 1024) {
          sink.done();
          return true;
        }
        sent += block.size();
        // A write to a client that has hung up fails, and passing that false on ends the response.
        return sink.write(block.data(), block.size());
      });
    });
    // Holds the answer back for up to 100 waits of 10 ms, about a second, which leaves time to
    // dispose or cancel the request meanwhile.
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& r) {
      for (int i = 0; i < 100 && !stopSlow; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      r.set_content(png, "image/png");
    });
    server.Start();
  }
  void TearDown() override { stopSlow = true; }

  // Sends, waits for the callback and checks it came once, at a later frame.
  std::shared_ptr<WebImageRequest> Fetch(const std::string& url) {
    auto request = WebImageRequest::Create(url);
    int calls = 0;
    int sentAt = frames;
    int doneAt = 0;
    request->Send([&](WebImageRequest& r) {
      ++calls;
      doneAt = frames;
      EXPECT_EQ(&r, request.get());
    });
    EXPECT_FALSE(request->IsDone()) << "nothing answers inside Send";
    EXPECT_TRUE(Testing::StepUntilReal(app, [&] { return calls > 0; })) << url;
    // Three more frames give a second callback the chance to show up before the count is checked.
    app.Step(3);
    EXPECT_EQ(calls, 1) << url;
    // If frames is 5 at Send, an answer in the very next frame reads 6 and passes; one still in
    // frame 5 fails.
    EXPECT_GT(doneAt, sentAt) << url;
    return request;
  }

  // What the handlers read outlives the server, whose threads may still be running them.
  std::string png;
  std::atomic<bool> stopSlow{false};
  int frames = 0;
  Testing::LoopbackHttpServer server;
  Testing::TestApp app;
};

TEST_F(WebImageRequestTest, DownloadsAndDecodesImages) {
  auto request = Fetch(server.Url("/avatar.png"));
  ASSERT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
  EXPECT_EQ(request->Error(), "");
  EXPECT_EQ(request->ResponseCode(), 200);
  auto texture = request->DownloadedTexture();
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->Width(), 3);
  EXPECT_EQ(texture->Height(), 2);
  // PNG is lossless, so exact bytes can be compared; for the JPEG below only the size is checked.
  auto* px = static_cast<const uint8_t*>(texture->Surface()->pixels);
  EXPECT_EQ(px[0], 0x33);
  EXPECT_EQ(px[1], 0x66);
  EXPECT_EQ(px[2], 0xcc);
  EXPECT_EQ(px[3], 0xff);
  request->Dispose();
  EXPECT_FALSE(request->DownloadedTexture()) << "Dispose releases the texture";

  auto jpeg = Fetch(server.Url("/avatar.jpg"));
  ASSERT_EQ(jpeg->Result(), WebRequestResult::Success) << jpeg->Error();
  EXPECT_EQ(jpeg->DownloadedTexture()->Width(), 16);
  EXPECT_EQ(jpeg->DownloadedTexture()->Height(), 8);

  auto moved = Fetch(server.Url("/moved"));
  EXPECT_EQ(moved->Result(), WebRequestResult::Success) << moved->Error();
}

TEST_F(WebImageRequestTest, EveryFailureIsAResultWithTextAndNoTexture) {
  struct Case {
    std::string url;
    WebRequestResult result;
    std::string errorPart;
  };
  const int closed = Testing::ClosedLoopbackPort();
  // The result tells how far the request got: ProtocolError for an HTTP error status,
  // DataProcessingError for a body that arrived but cannot be used, ConnectionError when no final
  // answer was obtained, refused schemes and endless redirects included.
  const std::vector<Case> cases = {
      {server.Url("/missing.png"), WebRequestResult::ProtocolError, "404"},
      {server.Url("/text"), WebRequestResult::DataProcessingError, "not a PNG or JPEG"},
      {server.Url("/huge.png"), WebRequestResult::DataProcessingError, "4097x1"},
      {server.Url("/big-declared"), WebRequestResult::DataProcessingError, "exceeds the limit"},
      {server.Url("/big-chunked"), WebRequestResult::DataProcessingError, "exceeds the limit"},
      {"ftp://127.0.0.1/avatar.png", WebRequestResult::ConnectionError, "'ftp'"},
      {"file:///etc/passwd", WebRequestResult::ConnectionError, "'file'"},
      {"http://127.0.0.1:" + std::to_string(closed) + "/a.png", WebRequestResult::ConnectionError, "127.0.0.1"},
      {server.Url("/to-file"), WebRequestResult::ConnectionError, "file"},
      {server.Url("/loop/0"), WebRequestResult::ConnectionError, "redirect"},
  };
  for (const auto& c : cases) {
    auto request = Fetch(c.url);
    EXPECT_EQ(request->Result(), c.result) << c.url << ": " << Engine::ToString(request->Result());
    // Only a part of the text is matched, so the wording around it may change.
    EXPECT_NE(request->Error().find(c.errorPart), std::string::npos) << c.url << ": " << request->Error();
    EXPECT_FALSE(request->DownloadedTexture()) << c.url;
    request->Dispose();
  }
}

TEST_F(WebImageRequestTest, MisuseThrowsAndNothingElseDoes) {
  // Create accepts malformed URLs and Send throws on them, leaving the request unsent. A
  // well-formed URL with an unsupported scheme, such as ftp above, is reported through the result
  // instead.
  for (const char* bad : {"", "not a url", "http://exa mple.com/x"}) {
    auto request = WebImageRequest::Create(bad);
    EXPECT_THROW(request->Send(), std::invalid_argument) << bad;
    EXPECT_FALSE(request->IsSent());
  }
  auto twice = WebImageRequest::Create(server.Url("/avatar.png"));
  twice->Send();
  EXPECT_THROW(twice->Send(), std::logic_error);
  // Disposing uses a request up even if it was never sent.
  auto disposed = WebImageRequest::Create(server.Url("/avatar.png"));
  disposed->Dispose();
  EXPECT_THROW(disposed->Send(), std::logic_error);
}

TEST_F(WebImageRequestTest, DisposingARunningRequestAbortsItWithOneAnswer) {
  auto request = WebImageRequest::Create(server.Url("/slow"));
  int calls = 0;
  request->Send([&](WebImageRequest&) { ++calls; });
  app.Step(2);
  request->Dispose();
  EXPECT_EQ(calls, 0) << "the abort answers at the next poll, not inside Dispose";
  app.Step();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->Error(), "Request aborted");
  app.Step(5);
  EXPECT_EQ(calls, 1);
  // The aborted transfer must also be gone from the engine's list, not just answered.
  EXPECT_EQ(Engine::WebTransfers::Current().ActiveCount(), 0u);
}

TEST_F(WebImageRequestTest, TasksAwaitTheDownloadAndCanCancelIt) {
  std::string state;
  // The URL and the token are taken by value because the coroutine outlives the call. Captures are
  // reached through the lambda object, so it has to stay alive until the task ends.
  auto awaitIt = [&](std::string url, Async::CancellationToken token) -> Async::Task<void> {
    auto request = WebImageRequest::Create(std::move(url));
    try {
      co_await Async::SendAsync(request, token);
      // A failed download would arrive here as well, as the name of its result; cancellation and a
      // bad URL are what throw.
      state = Engine::ToString(request->Result());
    } catch (const Async::OperationCanceledError&) {
      state = "cancelled";
    } catch (const std::invalid_argument&) {
      state = "invalid";
    }
    request->Dispose();
  };
  awaitIt(server.Url("/avatar.png"), {}).Forget();
  EXPECT_TRUE(Testing::StepUntilReal(app, [&] { return !state.empty(); }));
  EXPECT_EQ(state, "Success");

  // The waits below end when state is no longer empty, so the old answer has to go first.
  state.clear();
  Async::CancellationTokenSource cancel;
  awaitIt(server.Url("/slow"), cancel.Token()).Forget();
  app.Step(2);
  cancel.Cancel();
  EXPECT_TRUE(Testing::StepUntilReal(app, [&] { return !state.empty(); }, 2));
  EXPECT_EQ(state, "cancelled");

  state.clear();
  // No frame is stepped before the check: the task runs at once up to its first suspension, and
  // Send throws before that.
  awaitIt("not a url", {}).Forget();
  EXPECT_EQ(state, "invalid") << "a send failure reaches the awaiting task";
}

TEST(WebImageRequestShutdownTest, AnApplicationEndingMidDownloadDropsTheCallback) {
  Testing::LoopbackHttpServer server;
  std::atomic<bool> release{false};
  server.Server().Get("/hang", [&](const httplib::Request&, httplib::Response& r) {
    for (int i = 0; i < 300 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    r.set_content("late", "text/plain");
  });
  server.Start();
  // The request and the counter are declared outside the app's scope, so both can still be read
  // after the application has ended.
  std::shared_ptr<WebImageRequest> request;
  int calls = 0;
  {
    Testing::TestApp app;
    request = WebImageRequest::Create(server.Url("/hang"));
    request->Send([&](WebImageRequest&) { ++calls; });
    app.Step(3);
  }
  release = true;
  EXPECT_EQ(calls, 0);
  // The callback is dropped, but the request still ends with a result and is not left pending.
  EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
  request->Dispose();
}

TEST(ImageHeaderTest, ReadsSizesWithoutDecodingAndRejectsOtherBytes) {
  std::string png = Testing::EncodeImage(7, 5, 0);
  auto h = Engine::ReadImageHeader(reinterpret_cast<const unsigned char*>(png.data()), png.size());
  EXPECT_EQ(h.Kind, Engine::ImageHeader::Format::Png);
  EXPECT_EQ(h.Width, 7);
  EXPECT_EQ(h.Height, 5);
  std::string jpg = Testing::EncodeImage(9, 4, 0, true);
  h = Engine::ReadImageHeader(reinterpret_cast<const unsigned char*>(jpg.data()), jpg.size());
  EXPECT_EQ(h.Kind, Engine::ImageHeader::Format::Jpeg);
  EXPECT_EQ(h.Width, 9);
  EXPECT_EQ(h.Height, 4);
  // Truncated headers and other formats are not images to us.
  for (size_t cut : {size_t(0), size_t(8), size_t(20)}) {
    h = Engine::ReadImageHeader(reinterpret_cast<const unsigned char*>(png.data()), cut);
    EXPECT_EQ(h.Kind, Engine::ImageHeader::Format::Unknown) << cut;
  }
  const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
  EXPECT_EQ(Engine::ReadImageHeader(gif, sizeof gif).Kind, Engine::ImageHeader::Format::Unknown);
  // Begins like a JPEG but ends without a frame header, the part that holds the size.
  const unsigned char jpegNoFrame[] = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0, 0, 0xff, 0xd9};
  EXPECT_EQ(Engine::ReadImageHeader(jpegNoFrame, sizeof jpegNoFrame).Kind, Engine::ImageHeader::Format::Unknown);
}

}  // namespace

// Streamed GETs against a real server on 127.0.0.1: the body reaches its reader piece
// by piece, in order and unbounded, each piece no larger than a pump's share; the
// reader stops the transfer when it wants no more, and a reply whose reader sees no
// progress ends as a failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/http_client.h"
#include "tests/support/fault_server.h"
#include "tests/support/pump_until.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace px {
namespace {

using test::FaultReply;

class HttpStreamedTest : public ::testing::Test {
 protected:
  void make_client(HttpLimits limits) {
    client_ = std::make_unique<HttpClient>(dir_.str(), clock_, limits);
  }

  // Pumps like the frame loop until the reply has come, the reader hearing each piece.
  HttpReply get_streamed(const std::string& target, HttpClient::BodyFn on_body) {
    std::optional<HttpReply> reply;
    client_->get_streamed(server_.url(target), std::move(on_body),
                          [&](const HttpReply& r) { reply = r; });
    EXPECT_TRUE(test::pump_until([&] { return reply.has_value(); },
                                 [this] {
                                   client_->pump();
                                   clock_.advance_to(clock_.now_ms() + 33);
                                 }));
    EXPECT_EQ(client_->in_flight(), 0u);
    return reply.value_or(HttpReply{});
  }

  test::FaultServer server_;
  test::TempDir dir_;
  FrameClock clock_{1000};
  std::unique_ptr<HttpClient> client_ = std::make_unique<HttpClient>(dir_.str(), clock_);
};

TEST_F(HttpStreamedTest, TheBodyComesInOrderInPiecesOfAPumpsShareWithoutTheBodyBound) {
  HttpLimits limits;
  limits.max_body_bytes = 1000;  // binds whole replies only
  make_client(limits);
  const std::string body = test::noise(24u << 20, 1);
  server_.on("/catalogue", FaultReply(200, body));

  std::string received;
  size_t pieces = 0, largest = 0;
  const HttpReply reply = get_streamed("/catalogue", [&](std::string_view piece) {
    received.append(piece);
    ++pieces;
    largest = std::max(largest, piece.size());
    return BodyRead::partial;
  });

  EXPECT_FALSE(reply.is_error) << reply.error;
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.body.empty());
  EXPECT_EQ(received.size(), body.size());
  EXPECT_TRUE(received == body) << "the pieces in order make the body";
  EXPECT_GE(pieces, body.size() / HttpClient::kStreamPieceBytes);
  // What a pump hands over is its share and at most one more write of the transport:
  // the rest waits in the network, not in memory.
  EXPECT_LE(largest, HttpClient::kStreamPieceBytes + (64u << 10));
  EXPECT_EQ(server_.requests().at(0).header("accept-encoding"), "gzip");
}

TEST_F(HttpStreamedTest, AReaderThatWantsNoMoreStopsTheTransferAndHearsNothingAfter) {
  server_.on("/endless", FaultReply(200, "[{\"id\":1},").never_ending());
  int pieces_after_enough = 0;
  bool enough = false;
  const HttpReply reply = get_streamed("/endless", [&](std::string_view) {
    if (enough) ++pieces_after_enough;
    enough = true;
    return BodyRead::enough;
  });
  EXPECT_TRUE(reply.is_error);
  EXPECT_NE(reply.error.find("wanted no more"), std::string::npos) << reply.error;
  EXPECT_EQ(pieces_after_enough, 0);
}

// The reply deadline counts from the reader's last progress: a trickle it makes
// nothing of fails at the deadline, one it makes progress on runs past it.
TEST_F(HttpStreamedTest, AStreamFailsOnlyOnceItsReaderHasSeenNoProgressForTheDeadline) {
  HttpLimits limits;
  limits.reply_deadline_ms = 300;
  make_client(limits);
  server_.on("/trickle", FaultReply(200, "0123456789").never_ending());

  const HttpReply stalled =
      get_streamed("/trickle", [](std::string_view) { return BodyRead::partial; });
  EXPECT_TRUE(stalled.is_error);
  EXPECT_NE(stalled.error.find("no progress"), std::string::npos) << stalled.error;

  // About 10 bytes a second: 12 bytes take over three deadlines.
  size_t bytes = 0;
  const HttpReply moving = get_streamed("/trickle", [&](std::string_view piece) {
    bytes += piece.size();
    return bytes < 12 ? BodyRead::progress : BodyRead::enough;
  });
  EXPECT_TRUE(moving.is_error);
  EXPECT_NE(moving.error.find("wanted no more"), std::string::npos) << moving.error;
  EXPECT_GE(bytes, 12u);
}

}  // namespace
}  // namespace px

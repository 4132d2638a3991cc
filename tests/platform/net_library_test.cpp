// The network library module, loaded from the program folder the way the program loads it,
// against a plain loopback peer on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/module.h"
#include "platform/net_library/zoz_irur.h"
#include "tests/support/program_modules.h"

namespace {

using namespace std::chrono_literals;
// Upper limit of a wait, not a delay: the sink's waits return as soon as their condition holds, so
// only a failing test spends it all.
constexpr auto kPatience = 5s;

std::string ModulePath() { return test_support::ProgramDir() + "/ZozIrur.dll"; }

// The entry points stay null when the module could not be loaded, which SetUp turns into a
// readable failure.
struct Module {
  ZNLStartupProc startup = nullptr;
  ZNLCleanupProc cleanup = nullptr;
  ZNLInterfaceProc create = nullptr;
};

// The static is filled on the first call, so the tests share one loaded module. Nothing here
// unloads it, which keeps the function pointers valid until the process ends.
const Module& LoadModule() {
  static Module module = [] {
    Module m;
    platform::HMODULE handle = platform::LoadLibrary(ModulePath().c_str());
    if (handle == nullptr) return m;
    m.startup = reinterpret_cast<ZNLStartupProc>(platform::GetProcAddress(handle, "ZNLStartup"));
    m.cleanup = reinterpret_cast<ZNLCleanupProc>(platform::GetProcAddress(handle, "ZNLCleanup"));
    m.create = reinterpret_cast<ZNLInterfaceProc>(platform::GetProcAddress(handle, "ZNLInterface"));
    return m;
  }();
  return module;
}

// A plain POSIX peer: listens on 127.0.0.1, accepts one connection.
class Peer {
 public:
  Peer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system pick a free port, so tests do not collide over a fixed one. The
    // number is known only after bind, hence the getsockname below.
    sockaddr_in address = Loopback(0);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // From here on the kernel completes connections by itself and queues them. That is why a test
    // can see its connect event before Accept has run, and why one thread can do both.
    listen(listener_, 4);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~Peer() {
    if (conn_ >= 0) close(conn_);
    close(listener_);
  }
  static sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  int port() const { return port_; }
  bool Accept() {
    // Polling first turns a connection that never comes into a false after 5 seconds instead of a
    // hang.
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return false;
    conn_ = accept(listener_, nullptr, nullptr);
    return conn_ >= 0;
  }
  // The socket is blocking, so send returns once all bytes are taken and may wait for the other
  // side to read. A failed ASSERT leaves only this method, not the calling test.
  void Write(const std::string& bytes) { ASSERT_EQ(send(conn_, bytes.data(), bytes.size(), 0), ssize_t(bytes.size())); }
  // Reads until count bytes have come, or until the peer closes when count is 0.
  std::string Read(std::size_t count) {
    std::string got;
    char buffer[65536];
    // The 5 seconds below apply to each wait, not to the whole read. On a timeout or error the
    // bytes so far are returned, so the caller's comparison fails and shows them. The result can
    // also be longer than count, since recv takes whatever has arrived.
    while (count == 0 || got.size() < count) {
      pollfd p{conn_, POLLIN, 0};
      if (poll(&p, 1, 5000) != 1) break;
      ssize_t n = recv(conn_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  void CloseConnection() {
    close(conn_);
    // Marks the connection as gone, so the destructor does not close a descriptor number that may
    // by then belong to something else.
    conn_ = -1;
  }

 private:
  int listener_ = -1;
  int conn_ = -1;
  int port_ = 0;
};

// Records every event and drains received bytes, room bytes per Receive call.
class RecordingSink : public NetSink {
 public:
  struct Event {
    std::string kind;
    std::int32_t value;
  };

  void OnReceive(ZozIrurSocket* socket, std::uint32_t) override {
    std::uint8_t buffer[65536];
    // Called before lock_ is taken. room must not exceed the buffer's 65536 bytes; with 0 the sink
    // takes nothing and leaves the bytes to the test.
    std::int32_t n = socket->Receive(buffer, room, 0);
    std::lock_guard<std::mutex> guard(lock_);
    if (n > 0) received_.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
    ++receiveCalls_;
    // Runs with lock_ held, so the callback must not call a method of this sink that locks,
    // including any event delivered on the same thread.
    if (onReceive) onReceive(socket);
    changed_.notify_all();
  }
  void OnAccept(ZozIrurSocket*, ZozIrurSocket* accepted) override {
    std::lock_guard<std::mutex> guard(lock_);
    accepted_.push_back(accepted);
    changed_.notify_all();
  }
  void OnConnect(ZozIrurSocket* socket, std::int32_t error) override { Record("connect", error, socket); }
  void OnClose(ZozIrurSocket* socket, std::int32_t error) override { Record("close", error, socket); }

  // Searches all events recorded so far and removes none, so an event that came before the call
  // counts at once, and the first of its kind supplies the value. On a timeout value is left
  // untouched, which is why callers preset it to something they do not expect.
  bool WaitFor(const std::string& kind, std::int32_t* value = nullptr) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, kPatience, [&] {
      for (const Event& e : events_) {
        if (e.kind != kind) continue;
        if (value != nullptr) *value = e.value;
        return true;
      }
      return false;
    });
  }
  std::string WaitReceived(std::size_t count) {
    std::unique_lock<std::mutex> guard(lock_);
    // The result of the wait is ignored on purpose: after a timeout the caller gets the partial
    // bytes and its comparison reports them.
    changed_.wait_for(guard, kPatience, [&] { return received_.size() >= count; });
    return received_;
  }
  // Gives the first accepted socket, or null after a timeout. The sink does not release it; the
  // test has to.
  ZozIrurSocket* WaitAccepted() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_for(guard, kPatience, [&] { return !accepted_.empty(); });
    return accepted_.empty() ? nullptr : accepted_.front();
  }
  std::vector<Event> events() {
    std::lock_guard<std::mutex> guard(lock_);
    return events_;
  }
  int receiveCalls() {
    std::lock_guard<std::mutex> guard(lock_);
    return receiveCalls_;
  }

  // Set these before the socket gets the sink, because tests write them without the lock while
  // events may arrive on another thread.
  std::int32_t room = 65536;
  std::function<void(ZozIrurSocket*)> onReceive;
  std::function<void(ZozIrurSocket*)> onClose;

 private:
  void Record(const char* kind, std::int32_t value, ZozIrurSocket* socket) {
    {
      // Held for this block only, so that onClose below runs unlocked and may release the socket.
      std::lock_guard<std::mutex> guard(lock_);
      events_.push_back({kind, value});
      changed_.notify_all();
    }
    // Last, so that a test may end the sink's life as soon as onClose has signalled.
    if (onClose && std::string(kind) == "close") onClose(socket);
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Event> events_;
  std::string received_;
  std::vector<ZozIrurSocket*> accepted_;
  int receiveCalls_ = 0;
};

// Puts one startup and one cleanup around each test, so a test that changes the startup count must
// restore it before it ends.
class NetLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(module().create, nullptr) << "ZozIrur module not found at " << ModulePath();
    ASSERT_EQ(module().startup(), 0);
  }
  void TearDown() override {
    // TearDown runs even when an ASSERT in SetUp failed, so the entry point may be null here.
    if (module().cleanup != nullptr) module().cleanup();
  }
  static const Module& module() { return LoadModule(); }

  // A socket connected to peer, its connect event seen.
  ZozIrurSocket* Connected(Peer& peer, RecordingSink& sink) {
    ZozIrurSocket* socket = module().create(ZNL_INTERFACE_VERSION, 0);
    // The sink goes in before Connect, or the connect event could come with nobody to record it.
    socket->SetSink(&sink);
    // 1 means only that the attempt has begun; its outcome arrives as the connect event, where 0
    // is success.
    EXPECT_EQ(socket->Connect(peer.port(), "127.0.0.1"), 1);
    EXPECT_TRUE(peer.Accept());
    std::int32_t error = -100;
    EXPECT_TRUE(sink.WaitFor("connect", &error));
    EXPECT_EQ(error, 0);
    return socket;
  }
};

TEST_F(NetLibraryTest, EntryPointsCountStartupsAndCheckTheVersion) {
  ZozIrurSocket* socket = module().create(ZNL_INTERFACE_VERSION, 0);
  ASSERT_NE(socket, nullptr);
  EXPECT_EQ(socket->GetState(), ZNL_STATE_IDLE);
  EXPECT_EQ(socket->Unused10(), -1);
  EXPECT_EQ(socket->Unused14(), -1);
  EXPECT_EQ(socket->Send(reinterpret_cast<const std::uint8_t*>("x"), 1, 0), -1) << "not connected";
  EXPECT_EQ(socket->Close(), 0);
  socket->Release();
  // Another version number, or a second argument other than 0, yields no socket.
  EXPECT_EQ(module().create(0x10002, 0), nullptr);
  EXPECT_EQ(module().create(ZNL_INTERFACE_VERSION, 1), nullptr);

  // SetUp made the only startup, so this cleanup brings the count to zero: create then refuses,
  // and one more cleanup returns -1.
  ASSERT_EQ(module().cleanup(), 0);
  EXPECT_EQ(module().create(ZNL_INTERFACE_VERSION, 0), nullptr) << "no startup left";
  EXPECT_EQ(module().cleanup(), -1);
  ASSERT_EQ(module().startup(), 0);  // for TearDown
}

TEST_F(NetLibraryTest, ConnectsSendsAndReceivesBothWays) {
  Peer peer;
  RecordingSink sink;
  ZozIrurSocket* socket = Connected(peer, sink);
  EXPECT_EQ(socket->GetState(), ZNL_STATE_CONNECTED);
  EXPECT_GT(socket->GetLocalPort(), 0);
  EXPECT_EQ(socket->Connect(peer.port(), "127.0.0.1"), 0) << "a socket connects once";

  const std::string hello = "hello\0world";
  EXPECT_EQ(socket->Send(reinterpret_cast<const std::uint8_t*>(hello.data()), std::int32_t(hello.size()), 0),
            std::int32_t(hello.size()));
  EXPECT_EQ(peer.Read(hello.size()), hello);

  // More than the sink's 65536-byte buffer, so it takes at least two OnReceive calls and the
  // pieces have to join in order.
  std::string reply(100000, '\0');
  for (std::size_t i = 0; i < reply.size(); ++i) reply[i] = static_cast<char>(i * 7);
  peer.Write(reply);
  EXPECT_EQ(sink.WaitReceived(reply.size()), reply);
  // With everything drained the result is -1, not 0, even though no room was offered.
  EXPECT_EQ(socket->Receive(nullptr, 0, 0), -1) << "nothing waits";
  socket->Release();
}

TEST_F(NetLibraryTest, ResolvesAHostName) {
  Peer peer;
  RecordingSink sink;
  ZozIrurSocket* socket = module().create(ZNL_INTERFACE_VERSION, 0);
  socket->SetSink(&sink);
  ASSERT_EQ(socket->Connect(peer.port(), "localhost"), 1);
  std::int32_t error = -100;
  ASSERT_TRUE(sink.WaitFor("connect", &error));
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(peer.Accept());
  socket->Release();
}

TEST_F(NetLibraryTest, SmallReceivesAreCalledAgainUntilDrained) {
  Peer peer;
  RecordingSink sink;
  sink.room = 3;
  ZozIrurSocket* socket = Connected(peer, sink);
  peer.Write("0123456789");
  EXPECT_EQ(sink.WaitReceived(10), "0123456789");
  // OnReceive reads once per call and does not loop, so the library has to call again while bytes
  // remain. Ten bytes at three a call make 3 + 3 + 3 + 1, four calls, or more if they arrive in
  // pieces.
  EXPECT_GE(sink.receiveCalls(), 4);
  socket->Release();
}

TEST_F(NetLibraryTest, AFullReceiveBufferWaitsForTheReaderWithoutLosingBytes) {
  Peer peer;
  RecordingSink sink;
  sink.room = 0;  // the sink takes nothing; the test reads from its own thread
  ZozIrurSocket* socket = Connected(peer, sink);
  // 196731 bytes. The pattern repeats every 253 bytes, which does not divide a power of two, so a
  // lost or doubled 64 KiB block shows up as a mismatch.
  std::string data(3 * 64 * 1024 + 123, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 253);
  // On its own thread, because the peer's send can block until this thread has read enough to make
  // room.
  std::thread writer([&] { peer.Write(data); });
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (got.size() < data.size() && std::chrono::steady_clock::now() < deadline) {
    std::uint8_t buffer[1000];
    std::int32_t n = socket->Receive(buffer, sizeof buffer, 0);
    if (n > 0) {
      got.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
    } else {
      // Nothing waits at the moment; a short sleep keeps the loop from spinning until more arrives
      // or the deadline passes.
      std::this_thread::sleep_for(1ms);
    }
  }
  writer.join();
  EXPECT_TRUE(got == data) << got.size() << " of " << data.size();
  socket->Release();
}

TEST_F(NetLibraryTest, PeerCloseEndsInOrderAfterTheLastBytes) {
  Peer peer;
  RecordingSink sink;
  ZozIrurSocket* socket = Connected(peer, sink);
  peer.Write("last words");
  peer.CloseConnection();
  std::int32_t error = -100;
  ASSERT_TRUE(sink.WaitFor("close", &error));
  // 0 is an orderly close by the peer; a close from this side reports ZNL_ERROR_LOCAL_CLOSE
  // instead.
  EXPECT_EQ(error, 0);
  EXPECT_EQ(sink.WaitReceived(10), "last words");
  EXPECT_EQ(socket->GetState(), ZNL_STATE_CLOSED);
  EXPECT_EQ(socket->Send(reinterpret_cast<const std::uint8_t*>("x"), 1, 0), -1);
  socket->Release();
}

TEST_F(NetLibraryTest, RefusedAndUnresolvableConnectsReportTheirError) {
  int port;
  {
    // The destructor closes the listener at the end of this block, which leaves a port number
    // where a connect is refused.
    Peer closed;  // a port that was just free and has no listener any more
    port = closed.port();
  }
  struct Case {
    const char* host;
    std::int32_t port;
    std::int32_t error;
  } cases[] = {{"127.0.0.1", port, ECONNREFUSED}, {"", 80, ZNL_ERROR_RESOLVE}, {"127.0.0.1", 70000, EINVAL}};
  for (const Case& c : cases) {
    // A new sink for each row, since WaitFor would otherwise find the connect event of the row
    // before.
    RecordingSink sink;
    ZozIrurSocket* socket = module().create(ZNL_INTERFACE_VERSION, 0);
    socket->SetSink(&sink);
    // Even a port of 70000, above the 65535 limit, is accepted here and fails later through the
    // event, so callers handle connect errors in one place.
    ASSERT_EQ(socket->Connect(c.port, c.host), 1);
    // Starts at the success value, so an event that reports success cannot pass for one of the
    // expected errors.
    std::int32_t error = 0;
    ASSERT_TRUE(sink.WaitFor("connect", &error)) << c.host;
    EXPECT_EQ(error, c.error) << c.host << ":" << c.port;
    EXPECT_EQ(socket->GetLastError(), c.error);
    EXPECT_EQ(socket->GetState(), ZNL_STATE_CLOSED);
    socket->Release();
  }
}

TEST_F(NetLibraryTest, ReleaseFlushesWhatIsQueued) {
  Peer peer;
  RecordingSink sink;
  ZozIrurSocket* socket = Connected(peer, sink);
  std::string data(600000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);
  // The peer reads only after the sends are queued, so most of it waits in the socket's queue.
  ASSERT_EQ(socket->Send(reinterpret_cast<const std::uint8_t*>(data.data()), std::int32_t(data.size()), 0),
            std::int32_t(data.size()));
  std::string got;
  // Read(0) ends when the connection does, so the join also shows that Release closes it after the
  // flush. A thread of its own lets the bytes drain whether or not Release waits for them.
  std::thread reader([&] { got = peer.Read(0); });
  socket->Release();
  reader.join();
  EXPECT_EQ(got.size(), data.size());
  EXPECT_TRUE(got == data);
  for (const auto& e : sink.events()) EXPECT_NE(e.kind, "close") << "no sink call after release";
}

TEST_F(NetLibraryTest, SendTakesNoMoreThanTheQueueHolds) {
  Peer peer;
  RecordingSink sink;
  ZozIrurSocket* socket = Connected(peer, sink);
  std::vector<std::uint8_t> block(4 * 1024 * 1024, 0x5A);
  // Sends 4 MiB while the peer reads nothing. Send takes what fits and returns that count, so a
  // caller must offer the rest again.
  std::int32_t taken = socket->Send(block.data(), std::int32_t(block.size()), 0);
  EXPECT_GT(taken, 0);
  EXPECT_LT(taken, std::int32_t(block.size()));
  // Can be less than taken, because part may already have moved on to the system's socket buffer.
  EXPECT_LE(socket->GetQueuedBytes(), taken);
  EXPECT_EQ(socket->Send(block.data(), -1, 0), -1);
  EXPECT_EQ(socket->Send(block.data(), 1, 1), -1) << "flags must be 0";
  // Drains the connection so that the flush after Release can finish; the content does not matter
  // here.
  std::thread reader([&] { peer.Read(0); });
  socket->Release();
  reader.join();
}

TEST_F(NetLibraryTest, CloseInsideASinkCallFlushesAndReportsALocalClose) {
  Peer peer;
  RecordingSink sink;
  // This runs inside OnReceive with the sink's lock held, and OnClose takes the same lock. The
  // close event must therefore come after the callback has returned; a direct call from within
  // Close would lock up.
  sink.onReceive = [](ZozIrurSocket* socket) {
    socket->Send(reinterpret_cast<const std::uint8_t*>("bye"), 3, 0);
    socket->Close();
  };
  ZozIrurSocket* socket = Connected(peer, sink);
  peer.Write("x");
  std::int32_t error = 0;
  ASSERT_TRUE(sink.WaitFor("close", &error));
  EXPECT_EQ(error, ZNL_ERROR_LOCAL_CLOSE);
  EXPECT_EQ(peer.Read(0), "bye") << "the peer sees the flushed bytes, then the end";
  socket->Release();
}

TEST_F(NetLibraryTest, ReleaseInsideASinkCallEndsTheSocket) {
  Peer peer;
  RecordingSink sink;
  std::mutex lock;
  std::condition_variable done;
  bool released = false;
  sink.onClose = [&](ZozIrurSocket* socket) {
    // Released before the flag is set, so when the wait below succeeds, Release has returned
    // inside the callback.
    socket->Release();
    std::lock_guard<std::mutex> guard(lock);
    released = true;
    // Notified with the lock held, so the test cannot leave its wait and destroy done while this
    // call still uses it.
    done.notify_all();
  };
  // The returned pointer is dropped, since the callback receives the same socket and releases it.
  Connected(peer, sink);
  peer.CloseConnection();
  std::unique_lock<std::mutex> guard(lock);
  // The predicate also covers a callback that finished before this wait began.
  EXPECT_TRUE(done.wait_for(guard, kPatience, [&] { return released; }));
}

TEST_F(NetLibraryTest, ListenerHandsOverAcceptedConnections) {
  RecordingSink listenSink;
  ZozIrurSocket* listener = module().create(ZNL_INTERFACE_VERSION, 0);
  listener->SetSink(&listenSink);
  ASSERT_EQ(listener->Listen(0, "127.0.0.1"), 1);
  EXPECT_EQ(listener->GetState(), ZNL_STATE_LISTENING);
  ASSERT_GT(listener->GetLocalPort(), 0);

  RecordingSink clientSink;
  ZozIrurSocket* client = module().create(ZNL_INTERFACE_VERSION, 0);
  client->SetSink(&clientSink);
  ASSERT_EQ(client->Connect(listener->GetLocalPort(), "127.0.0.1"), 1);
  ASSERT_TRUE(clientSink.WaitFor("connect"));
  // Sent before the accepted socket has a sink, so the bytes may reach it with nobody to take them
  // yet.
  client->Send(reinterpret_cast<const std::uint8_t*>("ping"), 4, 0);

  ZozIrurSocket* accepted = listenSink.WaitAccepted();
  ASSERT_NE(accepted, nullptr);
  RecordingSink serverSink;
  accepted->SetSink(&serverSink);  // bytes that came before the sink wait for it
  EXPECT_EQ(serverSink.WaitReceived(4), "ping");
  accepted->Send(reinterpret_cast<const std::uint8_t*>("pong"), 4, 0);
  EXPECT_EQ(clientSink.WaitReceived(4), "pong");

  // Releasing the server end closes the connection, which the client sees as an ordinary peer
  // close with error 0.
  accepted->Release();
  std::int32_t error = -100;
  EXPECT_TRUE(clientSink.WaitFor("close", &error));
  EXPECT_EQ(error, 0);
  client->Release();

  RecordingSink second;
  ZozIrurSocket* busy = module().create(ZNL_INTERFACE_VERSION, 0);
  // Unlike Connect, Listen reports failure at once by returning 0, with the reason in
  // GetLastError. The first listener has to stay alive until after this check, because it is what
  // occupies the port.
  EXPECT_EQ(busy->Listen(listener->GetLocalPort(), "127.0.0.1"), 0) << "port in use";
  EXPECT_EQ(busy->GetLastError(), EADDRINUSE);
  busy->Release();
  listener->Release();
}

}  // namespace

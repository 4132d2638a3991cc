// The network library module "ZozIrur.dll": its socket object, the event sink a socket calls,
// and the module's three entry points. The module and its users compile this one header, so
// the order of the virtual operations below is the interface between them.
#pragma once
#include <cstdint>

class ZozIrurSocket;

// Socket states (ZozIrurSocket::GetState).
inline constexpr std::int32_t ZNL_STATE_IDLE = 0;
inline constexpr std::int32_t ZNL_STATE_CONNECTING = 1;
inline constexpr std::int32_t ZNL_STATE_CONNECTED = 2;
inline constexpr std::int32_t ZNL_STATE_LISTENING = 3;
inline constexpr std::int32_t ZNL_STATE_CLOSED = 4;

// Errors handed to the sink are the system's error numbers (positive), or one of these.
inline constexpr std::int32_t ZNL_ERROR_RESOLVE = -1;      // the host name did not resolve
inline constexpr std::int32_t ZNL_ERROR_LOCAL_CLOSE = -2;  // ended by ZozIrurSocket::Close

// The interface version ZNLInterface answers to.
inline constexpr std::uint32_t ZNL_INTERFACE_VERSION = 0x10001;

// The events of one socket. The library calls them on the socket's own I/O thread, one call
// at a time, and never after ZozIrurSocket::Release has returned.
class NetSink {
 public:
  // 0: received bytes wait; available is their number. Called again while bytes remain and
  // the previous call took some.
  virtual void OnReceive(ZozIrurSocket* socket, std::uint32_t available) {}
  // 1: a free slot; the library never calls it.
  virtual void OnUnused(ZozIrurSocket* socket, std::uint32_t value) {}
  // 2: a listening socket accepted a connection. The sink owns accepted: its events start
  // with its ZozIrurSocket::SetSink, and it ends with ZozIrurSocket::Release.
  virtual void OnAccept(ZozIrurSocket* listener, ZozIrurSocket* accepted) {}
  // 3: the connection attempt ended; error 0 = connected.
  virtual void OnConnect(ZozIrurSocket* socket, std::int32_t error) {}
  // 4: the connection ended; error 0 = closed in order by the peer.
  virtual void OnClose(ZozIrurSocket* socket, std::int32_t error) {}

 protected:
  ~NetSink() = default;
};

// One TCP socket with its own I/O thread. Every operation may be called from any thread,
// the sink's calls included; none waits for the I/O thread except Release.
class ZozIrurSocket {
 public:
  // 0: ends the socket: sink calls stop, what is queued for sending is flushed (for at most
  // a few seconds), the connection is closed and the I/O thread joined; then the object is
  // freed. Inside a sink call the thread finishes this after the call returns.
  virtual void Release() = 0;
  // 1: the receiver of the socket's events from now on (null: none).
  virtual void SetSink(NetSink* sink) = 0;
  // 2: one of ZNL_STATE_*.
  virtual std::int32_t GetState() = 0;
  // 3: the error last handed to the sink or met by Listen, 0 when none.
  virtual std::int32_t GetLastError() = 0;
  // 4: bytes taken by Send and not yet written to the connection.
  virtual std::int32_t GetQueuedBytes() = 0;
  // 5: bytes received and not yet taken by Receive.
  virtual std::int32_t GetAvailableBytes() = 0;
  // 6: the local port of a connected or listening socket, else 0.
  virtual std::int32_t GetLocalPort() = 0;
  // 7: ends the connection from this side: what is queued is flushed, the connection is
  // closed and the sink gets OnClose (ZNL_ERROR_LOCAL_CLOSE), or OnConnect with it while
  // still connecting. Safe inside a sink call. 1 when it applies, 0 when there is nothing open.
  virtual std::int32_t Close() = 0;
  // 8: starts connecting to host (a name or an address), resolved on the I/O thread; the
  // outcome arrives through NetSink::OnConnect. 1 started, 0 when the socket was used before
  // or host is null.
  virtual std::int32_t Connect(std::int32_t port, const char* host) = 0;
  // 9: listens on host (null: every local address) and port (0: any free port,
  // GetLocalPort tells which); accepted connections arrive through NetSink::OnAccept.
  // 1 listening, 0 on failure (GetLastError tells why).
  virtual std::int32_t Listen(std::int32_t port, const char* host) = 0;
  // 10 to 12 and 14: free slots; they answer -1.
  virtual std::int32_t Unused10() = 0;
  virtual std::int32_t Unused11() = 0;
  virtual std::int32_t Unused12() = 0;
  // 13: queues length bytes for sending and answers how many were taken (fewer when the
  // queue is full), -1 when the socket is not connected. flags must be 0.
  virtual std::int32_t Send(const std::uint8_t* data, std::int32_t length, std::int32_t flags) = 0;
  virtual std::int32_t Unused14() = 0;
  // 15: moves up to room received bytes into buffer and answers their number; -1 when none
  // wait, 0 when room is 0. flags must be 0.
  virtual std::int32_t Receive(std::uint8_t* buffer, std::int32_t room, std::int32_t flags) = 0;

 protected:
  ~ZozIrurSocket() = default;
};

// The module's entry points, resolved by name.
extern "C" {
// Readies the library; answers 0. Each call is matched by one ZNLCleanup.
using ZNLStartupProc = std::int32_t (*)();
// Answers 0, or -1 without a matching ZNLStartup.
using ZNLCleanupProc = std::int32_t (*)();
// A new socket (idle) for ZNL_INTERFACE_VERSION and flags 0; null otherwise or before
// ZNLStartup.
using ZNLInterfaceProc = ZozIrurSocket* (*)(std::uint32_t version, std::uint32_t flags);
}

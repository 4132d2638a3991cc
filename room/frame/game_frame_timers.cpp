// The room frame's window messages: its timers (the two auto-close countdowns and the game's
// timers), the network client's reports, the keep-alive and the answer to a close request.
#include <climits>

#include "engine/runtime.h"
#include "platform/window/window.h"
#include "room/frame/game_frame.h"
#include "room/game_view_base.h"

namespace {

// Every frame timer ticks once a second.
constexpr platform::UINT kTimerPeriod = 1000;
constexpr std::uint64_t kKeepAliveSeconds = 60;

void RestoreAndRaise(platform::HWND hwnd) {
  if (hwnd == nullptr) return;
  platform::OpenIcon(hwnd);
  platform::BringWindowToTop(hwnd);
}

}  // namespace

platform::LRESULT GameFrame::WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (message) {
    case platform::WM_TIMER:
      OnTimer(wParam);
      break;
    case WM_NET_CONNECT:
      return OnNetConnect(wParam, lParam);
    case WM_NET_PACKET:
      return OnNetPacketMsg(wParam, lParam);
    case WM_NET_CLOSE:
      return OnNetClose(wParam, lParam);
    default:
      break;
  }
  return GUI::WindowProc(message, wParam, lParam);
}

platform::LRESULT GameFrame::OnTimer(std::uintptr_t id) {
  if (id == TIMER_AUTOCLOSE) {
    CountDown(&m_nAutoCloseCount);
  } else if (id == TIMER_AUTOCLOSE_SHORT) {
    CountDown(&m_nShortCloseCount);
  } else if (id == TIMER_HANDSHAKE) {
    OnHandshakeTimeout();
  } else {
    OnGameTimerTick(static_cast<std::uint32_t>(id));
  }
  return 0;
}

// The countdown's timer is not stopped: the quit message ends the loop.
void GameFrame::CountDown(int* counter) {
  --*counter;
  if (*counter <= 0) {
    platform::PostQuitMessage(0);
    return;
  }
  AddSystemMessage(FormatText("自动关闭倒计时,剩余%d秒", *counter), SYSMSG_COUNTDOWN);
}

void GameFrame::OnHandshakeTimeout() {
  platform::KillTimer(GetWindowHandle(), TIMER_HANDSHAKE);
  if (m_bEntered == 0 && GetSocket() != nullptr) GetSocket()->Close();
}

// A timer started with s seconds reports s - 1, ..., 1, 0, then 0 once more, and stops.
void GameFrame::OnGameTimerTick(std::uint32_t id) {
  auto entry = m_mapGameTimers.find(id);
  if (entry == m_mapGameTimers.end()) {
    platform::KillTimer(GetWindowHandle(), id);
    return;
  }
  std::int32_t left = --entry->second;
  if (left < 0) {
    entry->second = -1;
    // Killed before the view hears of it, so that the view may start the timer again.
    platform::KillTimer(GetWindowHandle(), id);
  }
  // The view may change the timers: the entry is not looked at after this call.
  if (m_pGameView != nullptr) {
    m_pGameView->OnGameTimer(id - TIMER_GAME_BASE, left < 0 ? 0u : static_cast<std::uint32_t>(left));
  }
}

std::int32_t GameFrame::SetGameTimer(std::uint32_t id, std::uint32_t seconds) {
  // Its window timer would wrap into the frame's own ids.
  if (id > UINT32_MAX - TIMER_GAME_BASE) {
    EngineLog(LOG_INFO, "Game timer %u refused", id);
    return 0;
  }
  std::uint32_t timer = id + TIMER_GAME_BASE;
  platform::KillTimer(GetWindowHandle(), timer);
  if (seconds == 0) return m_mapGameTimers.erase(timer) != 0 ? 1 : 0;
  m_mapGameTimers[timer] = seconds > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(seconds);
  platform::SetTimer(GetWindowHandle(), timer, kTimerPeriod);
  return 1;
}

void GameFrame::StartAutoClose(std::uint32_t seconds) {
  SendLeave();
  m_nAutoCloseCount = seconds > INT_MAX ? INT_MAX : static_cast<int>(seconds);
  platform::SetTimer(GetWindowHandle(), TIMER_AUTOCLOSE, kTimerPeriod);
}

bool GameFrame::IsAutoClosing() const { return m_nAutoCloseCount < kAutoCloseSeconds; }

platform::LRESULT GameFrame::OnNetConnect(platform::WPARAM wParam, platform::LPARAM) {
  if (wParam == 1) {
    AddSystemMessage("网络连接成功!", SYSMSG_CONNECTION);
    StartHandshake();
    return 0;
  }
  AddSystemMessage("网络连接失败!", SYSMSG_CONNECTION);
  RestoreAndRaise(GetWindowHandle());
  platform::SetTimer(GetWindowHandle(), TIMER_AUTOCLOSE, kTimerPeriod);
  return 0;
}

platform::LRESULT GameFrame::OnNetPacketMsg(platform::WPARAM wParam, platform::LPARAM lParam) {
  auto type = static_cast<std::int16_t>(wParam & 0xFFFF);
  auto length = static_cast<std::int16_t>((wParam >> 16) & 0xFFFF);
  OnNetPacket(type, reinterpret_cast<const std::uint8_t*>(lParam), length);
  return 0;
}

platform::LRESULT GameFrame::OnNetClose(platform::WPARAM, platform::LPARAM) {
  AddSystemMessage("[系统提示]网络连接断开!", SYSMSG_CONNECTION);
  if (m_pGameView != nullptr) {
    RestoreAndRaise(GetWindowHandle());
    platform::SetTimer(GetWindowHandle(), TIMER_AUTOCLOSE, kTimerPeriod);
  }
  return 0;
}

void GameFrame::KeepAlive() {
  if (m_bEntered == 0) return;
  std::uint64_t now = FrameSecondCount();
  if (now <= m_nNextKeepAlive) return;
  m_nNextKeepAlive = now + kKeepAliveSeconds;
  SendKeepAlive();
}

int GameFrame::OnCloseQuery() {
  RestoreAndRaise(GetWindowHandle());
  if (IsAutoClosing()) return 1;
  // The game may veto while a game runs (and ask the player itself).
  if (m_pGameView != nullptr && m_pGameView->CanQuit() != 1) return 0;
  SendLeave();
  return 1;
}

void GameFrame::SendLeave() { NetClient::SendLeave(ByteRecord{}); }

void GameFrame::SendKeepAlive() { NetClient::SendKeepAlive(U16Record{1}); }

// The room connection's packets: the start of a connection (hello, session key, game id,
// version result, login), server lines and notices, and the game-data packets whose
// messages the frame's update takes one at a time.
#include <cstring>

#include "engine/log_limiter.h"
#include "engine/runtime.h"
#include "room/frame/frame_types.h"
#include "room/frame/game_frame.h"
#include "room/frame/user_list.h"
#include "room/game_view_base.h"
#include "room/packet_types.h"
#include "room/records.h"

namespace {

constexpr std::uint32_t kSystemLine = 1;
constexpr char kDefaultNoticeCaption[] = "系统提示";

// A server may send malformed packets without end.
constinit LogLimiter g_malformedPackets("malformed packets");

LoginRecord MakeLoginRecord(const LaunchData& launch) {
  LoginRecord login;
  login.loginValue = launch.loginValue;
  login.userIdHigh = launch.userIdHigh;
  login.userIdLow = launch.userIdLow;
  std::memcpy(login.credential, launch.credential, sizeof login.credential);
  return login;
}

void OnSessionKey(GameFrame& frame, ibios& in) {
  SessionKeyRecord key;
  in >> key;
  // A key of another length than 16, 24 or 32 leaves the old one; the server then finds out.
  frame.SetSessionKey(key.key, key.length);
  frame.SendGameId(U32Record{frame.m_nGameId});
}

void Login(GameFrame& frame) {
  frame.SendLogin(MakeLoginRecord(frame.m_LaunchData));
  if (frame.m_pPlayerList != nullptr) frame.m_pPlayerList->SetSelf(frame.m_LaunchData.userIdLow, frame.m_LaunchData.userIdHigh);
}

void OnVersionResult(GameFrame& frame, ibios& in) {
  VersionResult result;
  in >> result;
  if (result.result > 3) return;
  if (result.result != 0) {
    TextBuffer line;
    line.Format("%s:%s", result.notice.caption, result.notice.text);
    frame.AddSystemMessage(line.c_str(), kSystemLine);
    line.Format("服务器当前版本:%u，你的游戏当前版本:%u", result.serverVersion, frame.m_nGameId);
    frame.AddSystemMessage(line.c_str(), kSystemLine);
  }
  // 1 is a login with a warning: the player list learns the own id as after 0.
  if (result.result <= 1) Login(frame);
}

void OnLoginError(GameFrame& frame, ibios& in) {
  ByteRecord code;
  in >> code;
  if (code.value == 0) return;
  TextBuffer line;
  line.Format("登陆错误,代码:%d", code.value);
  frame.AddSystemMessage(line.c_str(), kSystemLine);
}

void OnNotice(GameFrame& frame, ibios& in) {
  NoticeRecord notice = NoticeRecord::WithDefaults();
  // The wire's caption carries no terminator: it is read into a zeroed field, and the
  // default stands only for an empty one.
  std::memset(notice.caption, 0, sizeof notice.caption);
  in >> notice;
  if (notice.caption[0] == '\0') std::memcpy(notice.caption, kDefaultNoticeCaption, sizeof kDefaultNoticeCaption);
  if (frame.m_pGameView != nullptr) frame.m_pGameView->OnNotice(notice.caption, notice.text);
}

void OnSystemMessage(GameFrame& frame, ibios& in) {
  SystemMessage message;
  in >> message;
  frame.AddSystemMessage(message.text, kSystemLine);
}

void OnGameData(GameFrame& frame, ibios& in) {
  GameDataBody body;
  in >> body;
  frame.Enqueue(body.id, body.data, static_cast<std::uint16_t>(body.length));
}

void DispatchPacket(GameFrame& frame, std::uint16_t type, ibios& in) {
  switch (type) {
    case PKT_HELLO:
      frame.SendHelloAck(ByteRecord{});
      break;
    case PKT_SESSION_KEY:
      OnSessionKey(frame, in);
      break;
    case PKT_VERSION_RESULT:
      OnVersionResult(frame, in);
      break;
    case PKT_LOGIN_ERROR:
      OnLoginError(frame, in);
      break;
    case PKT_LISTS: {
      ListsRecord lists;
      in >> lists;
      break;
    }
    case PKT_NOTICE:
      OnNotice(frame, in);
      break;
    case PKT_SYSTEM_MESSAGE:
      OnSystemMessage(frame, in);
      break;
    case PKT_GAME_DATA:
      OnGameData(frame, in);
      break;
    default:
      break;
  }
}

}  // namespace

void GameFrame::OnNetPacket(std::int16_t type, const std::uint8_t* payload, std::int32_t length) {
  if (GetSocket() == nullptr) return;
  auto packetType = static_cast<std::uint16_t>(type);
  if (payload == nullptr || length < 0) {
    g_malformedPackets.Log("malformed packet type %d", packetType);
    return;
  }
  ibios in(payload, static_cast<std::uint32_t>(length));
  // A short payload or an over-long field drops that packet; the connection goes on.
  try {
    DispatchPacket(*this, packetType, in);
  } catch (const biosexception&) {
    g_malformedPackets.Log("malformed packet type %d", packetType);
  } catch (const agproexception&) {
    g_malformedPackets.Log("malformed packet type %d", packetType);
  }
}

int GameFrame::GetOwnUserId(std::uint64_t* out) const {
  std::uint64_t id = MakeUserId(m_LaunchData.userIdHigh, m_LaunchData.userIdLow);
  if (out != nullptr) *out = id;
  return id != 0 ? 1 : 0;
}

void SendRoomChat(const std::uint8_t* body) {
  if (g_pGameFrame != nullptr) g_pGameFrame->SendGameMsg(RMSG_CHAT, body, RMSG_CHAT_SIZE);
}

void SendRoomReady(const std::uint8_t* body) {
  if (g_pGameFrame != nullptr) g_pGameFrame->SendGameMsg(RMSG_PLAYER_READY, body, RMSG_PLAYER_READY_SIZE);
}

void SendRoomEmote(const std::uint8_t* body) {
  if (g_pGameFrame != nullptr) g_pGameFrame->SendGameMsg(RMSG_EMOTE, body, RMSG_EMOTE_SIZE);
}

// The payload records of the room connection and their wire forms. Every record starts
// zero-filled; readers throw biosexception / agproexception on a short payload or an
// over-long field, leaving the record with what was read before.
#pragma once
#include <cstdint>

#include "room/bios.h"

// Reads one byte; written, it adds nothing (the record travels as an empty payload).
struct ByteRecord {
  std::uint8_t value = 0;
};

struct U16Record {
  std::uint16_t value = 0;
};

struct U32Record {
  std::uint32_t value = 0;
};

// Wire order: credential, userIdHigh, userIdLow, loginValue (44 bytes).
struct LoginRecord {
  std::uint32_t loginValue = 0;
  std::uint32_t userIdHigh = 0;
  std::uint32_t userIdLow = 0;
  char credential[32] = {};
};

struct SessionKeyRecord {
  static constexpr std::uint8_t kMaxKey = 32;
  std::uint8_t length = 0;
  std::uint8_t key[kMaxKey] = {};
};

struct NoticeRecord {
  static constexpr std::uint8_t kMaxCaption = 100;
  static constexpr std::uint8_t kMaxText = 250;
  static constexpr std::uint8_t kMaxExtra = 100;

  std::uint8_t kind = 0;
  char caption[101] = {};
  char text[254] = {};
  std::uint32_t value1 = 0;
  std::uint8_t value2 = 0;
  std::uint32_t value3 = 0;
  char extra[101] = {};
  std::uint8_t value4 = 0;

  // The record as read for a notice packet: caption "系统提示", value1 48, value2 10.
  static NoticeRecord WithDefaults();
};

// The notice follows only for results 1, 2 and 3.
struct VersionResult {
  std::uint8_t result = 0;
  std::uint32_t serverVersion = 0;
  NoticeRecord notice;
};

struct SystemMessage {
  static constexpr std::uint8_t kMaxShortText = 244;
  static constexpr std::uint16_t kMaxLongText = 500;

  std::uint8_t kind = 0;
  std::uint32_t value1 = 0;
  std::uint32_t value2 = 0;
  std::uint32_t value3 = 0;
  char text[504] = {};
};

struct ListsRecord {
  static constexpr std::uint8_t kMaxList1 = 10;
  static constexpr std::uint8_t kMaxList2 = 99;
  static constexpr std::uint8_t kMaxList3 = 10;

  std::uint8_t kind = 0;
  std::uint32_t value1 = 0;
  std::uint32_t value2 = 0;
  std::uint32_t value3 = 0;
  std::uint8_t count1 = 0;
  std::uint32_t list1[kMaxList1] = {};
  std::uint8_t count2 = 0;
  std::uint32_t list2a[kMaxList2] = {};
  std::uint32_t list2b[kMaxList2] = {};
  std::uint8_t count3 = 0;
  std::uint32_t list3a[kMaxList3] = {};
  std::uint32_t list3b[kMaxList3] = {};
};

struct GameDataBody {
  static constexpr std::int16_t kMaxData = 3072;
  std::uint16_t id = 0;
  std::int16_t length = 0;
  std::uint8_t data[kMaxData] = {};
};

ibios& operator>>(ibios& in, ByteRecord& r);
ibios& operator>>(ibios& in, SessionKeyRecord& r);
ibios& operator>>(ibios& in, NoticeRecord& r);
ibios& operator>>(ibios& in, VersionResult& r);
ibios& operator>>(ibios& in, SystemMessage& r);
ibios& operator>>(ibios& in, ListsRecord& r);
ibios& operator>>(ibios& in, GameDataBody& r);

obios& operator<<(obios& out, const ByteRecord& r);
obios& operator<<(obios& out, const U16Record& r);
obios& operator<<(obios& out, const U32Record& r);
obios& operator<<(obios& out, const LoginRecord& r);
// id, length, then the data only when length lies in 0 to 3072.
obios& operator<<(obios& out, const GameDataBody& r);

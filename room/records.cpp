/*
 * Converts payload records to and from the byte stream, field by field in wire order. Readers test
 * each length or count against its limit before filling the array it governs, so a bad value
 * throws with that array untouched. VersionResult reuses the notice reader, and strings and paired
 * lists go through the two helpers.
 */
#include "room/records.h"

#include <cstring>

namespace {

// A string whose one-byte length is at most shortLimit, or, when longLimit is not 0, given in
// the 255 + u16 form with a length of at most longLimit. The lengths are tested first, then
// the stream steps back and reads the string whole.
void ReadBoundedString(ibios& in, char* field, std::size_t fieldSize, std::uint8_t shortLimit,
                       std::uint16_t longLimit = 0) {
  std::uint8_t length = 0;
  in >> length;
  // With longLimit 500, the bytes 255 and u16 300 pass and the stream steps back 3. Without a long
  // form, 255 fails the short test, as no caller's limit exceeds 250.
  if (length == 0xFF && longLimit != 0) {
    std::uint16_t longLength = 0;
    in >> longLength;
    if (longLength > longLimit) throw agproexception{2};
    in.Seek(-3, 1);
  } else {
    if (length > shortLimit) throw agproexception{2};
    in.Seek(-1, 1);
  }
  in.ReadString(field, fieldSize - 1);
}

// count pairs into a and b; a count above max throws before any value is read.
template <std::size_t N>
void ReadPairs(ibios& in, std::uint8_t& count, std::uint32_t (&a)[N], std::uint32_t (&b)[N]) {
  in >> count;
  // N is the array size, so the limit follows the record: 99 for list2, 10 for list3.
  if (count > N) throw agproexception{2};
  for (std::uint8_t i = 0; i < count; ++i) in >> a[i] >> b[i];
}

}  // namespace

// A read that throws part-way leaves these defaults in the fields it has not reached.
NoticeRecord NoticeRecord::WithDefaults() {
  static constexpr char kCaption[] = "系统提示";
  static_assert(sizeof kCaption <= sizeof(NoticeRecord::caption));
  NoticeRecord r;
  std::memcpy(r.caption, kCaption, sizeof kCaption);
  r.value1 = 48;
  r.value2 = 10;
  return r;
}

ibios& operator>>(ibios& in, ByteRecord& r) { return in >> r.value; }

ibios& operator>>(ibios& in, SessionKeyRecord& r) {
  in >> r.length;
  if (r.length > SessionKeyRecord::kMaxKey) throw biosexception{3};
  return in.Read(r.key, r.length);
}

ibios& operator>>(ibios& in, NoticeRecord& r) {
  in >> r.kind;
  ReadBoundedString(in, r.caption, sizeof r.caption, NoticeRecord::kMaxCaption);
  ReadBoundedString(in, r.text, sizeof r.text, NoticeRecord::kMaxText);
  in >> r.value1 >> r.value2 >> r.value3;
  ReadBoundedString(in, r.extra, sizeof r.extra, NoticeRecord::kMaxExtra);
  return in >> r.value4;
}

ibios& operator>>(ibios& in, VersionResult& r) {
  in >> r.result >> r.serverVersion;
  // For other results reading stops after the version, and notice keeps what it held.
  if (r.result >= 1 && r.result <= 3) in >> r.notice;
  return in;
}

ibios& operator>>(ibios& in, SystemMessage& r) {
  in >> r.kind >> r.value1 >> r.value2 >> r.value3;
  ReadBoundedString(in, r.text, sizeof r.text, SystemMessage::kMaxShortText, SystemMessage::kMaxLongText);
  return in;
}

ibios& operator>>(ibios& in, ListsRecord& r) {
  in >> r.kind >> r.value1 >> r.value2 >> r.value3 >> r.count1;
  if (r.count1 > ListsRecord::kMaxList1) throw agproexception{2};
  for (std::uint8_t i = 0; i < r.count1; ++i) in >> r.list1[i];
  ReadPairs(in, r.count2, r.list2a, r.list2b);
  ReadPairs(in, r.count3, r.list3a, r.list3b);
  return in;
}

ibios& operator>>(ibios& in, GameDataBody& r) {
  in >> r.id >> r.length;
  // The length is signed: 0xFFFF arrives as -1 and would pass the upper test alone.
  if (r.length < 0 || r.length > GameDataBody::kMaxData) throw agproexception{2};
  return in.Read(r.data, r.length);
}

// With nothing written, SendRecord finds only the header and sends payload length 0.
obios& operator<<(obios& out, const ByteRecord&) { return out; }

obios& operator<<(obios& out, const U16Record& r) { return out << r.value; }

obios& operator<<(obios& out, const U32Record& r) { return out << r.value; }

obios& operator<<(obios& out, const LoginRecord& r) {
  // Goes out as all 32 bytes without a length prefix, ahead of the numbers although the struct
  // declares it last.
  out.Write(r.credential, sizeof r.credential);
  return out << r.userIdHigh << r.userIdLow << r.loginValue;
}

obios& operator<<(obios& out, const GameDataBody& r) {
  out << r.id << static_cast<std::uint16_t>(r.length);
  // An out-of-range length is still written, without data. SendGameData admits at most 2040, so
  // its packets stay inside this limit.
  if (r.length >= 0 && r.length <= GameDataBody::kMaxData) out.Write(r.data, r.length);
  return out;
}

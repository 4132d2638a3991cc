// Every room record reader on the same plain bytes: each either reads within the payload or
// throws one of the two stream exceptions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "room/records.h"

namespace {

template <typename Record>
void ReadOne(const std::uint8_t* data, std::size_t size, Record record = Record{}) {
  ibios in(data, static_cast<std::uint32_t>(size));
  try {
    in >> record;
  } catch (const biosexception& e) {
    if (e.code != 1 && e.code != 3) std::abort();
    return;
  } catch (const agproexception& e) {
    if (e.code != 2) std::abort();
    return;
  }
  if (in.Remaining() < 0 || static_cast<std::size_t>(in.Remaining()) > size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1u << 20) return 0;
  ReadOne<ByteRecord>(data, size);
  ReadOne<SessionKeyRecord>(data, size);
  ReadOne<NoticeRecord>(data, size, NoticeRecord::WithDefaults());
  ReadOne<VersionResult>(data, size);
  ReadOne<SystemMessage>(data, size);
  ReadOne<ListsRecord>(data, size);
  ReadOne<GameDataBody>(data, size);
  return 0;
}

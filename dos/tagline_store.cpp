#include "dos/tagline_store.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/store_io.h"
#include "util/files.h"
#include "util/text.h"

namespace {

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void put16(uint8_t* p, int value) {
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void put32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

std::string store_path(const std::string& directory, const char* name) { return join_path(directory.c_str(), name); }

// A length-prefixed text field: length byte and up to `max` characters.
void read_counted(const uint8_t* field, int max, char* out) {
    int length = std::min<int>(field[0], max);
    std::memcpy(out, field + 1, static_cast<size_t>(length));
    out[length] = 0;
}
void write_counted(uint8_t* field, int max, const char* text) {
    int length = static_cast<int>(std::min<size_t>(std::strlen(text), static_cast<size_t>(max)));
    field[0] = static_cast<uint8_t>(length);
    std::memcpy(field + 1, text, static_cast<size_t>(length));
    std::memset(field + 1 + length, 0, static_cast<size_t>(max - length));
}

struct ChainEntry {
    int16_t user;
    int16_t next;
    int16_t record;
};

// The three files of an open store, with the store's lock held.
struct OpenStore {
    StoreFile index1;
    StoreFile index2;
    StoreFile users;
    int64_t chain_count = 0;
    int64_t user_count = 0;

    bool read_chain(int64_t number, ChainEntry& entry) const {
        uint8_t raw[kTagChainRecordSize];
        if (number < 0 || number >= chain_count) return false;
        if (!index2.read_at(number * kTagChainRecordSize, raw, sizeof raw)) return false;
        entry.user = static_cast<int16_t>(get16(raw));
        entry.next = static_cast<int16_t>(get16(raw + 2));
        entry.record = static_cast<int16_t>(get16(raw + 4));
        return true;
    }
    bool write_chain(int64_t number, const ChainEntry& entry) {
        uint8_t raw[kTagChainRecordSize];
        put16(raw, entry.user);
        put16(raw + 2, entry.next);
        put16(raw + 4, entry.record);
        return index2.write_at(number * kTagChainRecordSize, raw, sizeof raw);
    }
};

// After INDEX1.TAG was lost or cut short, the chains in INDEX2.TAG that no
// head reaches any more are hung back under the hash of their first
// caller's name, so that returning callers find their records again.
bool relink_orphans(OpenStore& store) {
    const int64_t count = store.chain_count;
    if (count <= 1) return true;
    std::vector<ChainEntry> entries(static_cast<size_t>(count));
    for (int64_t r = 1; r < count; ++r) {
        if (!store.read_chain(r, entries[static_cast<size_t>(r)])) return false;
    }
    std::array<uint8_t, kTagIndexSize> table{};
    if (!store.index1.read_at(0, table.data(), table.size())) return false;
    std::vector<uint8_t> reached(static_cast<size_t>(count), 0);
    std::vector<uint8_t> referenced(static_cast<size_t>(count), 0);
    for (int64_t r = 1; r < count; ++r) {
        int next = entries[static_cast<size_t>(r)].next;
        if (next > 0 && next < count) referenced[static_cast<size_t>(next)] = 1;
    }
    // Marks a chain as reached and returns its last entry (0 when damaged).
    auto walk = [&](int64_t r) -> int64_t {
        int64_t last = 0;
        for (int64_t steps = 0; r > 0 && r < count && steps < count; ++steps) {
            if (reached[static_cast<size_t>(r)] && last != 0) return 0; // a loop
            reached[static_cast<size_t>(r)] = 1;
            last = r;
            r = entries[static_cast<size_t>(r)].next;
        }
        return r == 0 ? last : 0;
    };
    auto tail_of = [&](int64_t r) -> int64_t {
        int64_t last = 0;
        for (int64_t steps = 0; r > 0 && r < count && steps < count; ++steps) {
            last = r;
            r = entries[static_cast<size_t>(r)].next;
        }
        return r == 0 ? last : 0;
    };
    for (int h = 1; h < kTagIndexEntries; ++h) walk(get32(table.data() + h * 4));
    bool changed = false;
    for (int64_t r = 1; r < count; ++r) {
        if (referenced[static_cast<size_t>(r)] || reached[static_cast<size_t>(r)]) continue;
        int record = entries[static_cast<size_t>(r)].record;
        if (record < 0 || record >= store.user_count) continue;
        TagRecordBytes bytes{};
        if (!store.users.read_at(static_cast<int64_t>(record) * kTagRecordSize, bytes.data(), bytes.size())) return false;
        int hash = tag_name_hash(tag_record_name(bytes));
        uint32_t head = get32(table.data() + hash * 4);
        if (head == 0 || head >= count) {
            put32(table.data() + hash * 4, static_cast<uint32_t>(r));
        } else {
            int64_t tail = tail_of(head);
            if (tail == 0) continue;
            entries[static_cast<size_t>(tail)].next = static_cast<int16_t>(r);
            if (!store.write_chain(tail, entries[static_cast<size_t>(tail)])) return false;
        }
        walk(r);
        changed = true;
    }
    if (!changed) return true;
    return store.index2.sync() && store.index1.write_at(0, table.data(), table.size()) && store.index1.sync();
}

// Opens the store for a change: takes the lock on INDEX1.TAG, creating the
// files or completing them first where they are missing or cut short.
bool open_store(const std::string& directory, OpenStore& store) {
    std::string path1 = store_path(directory, kTagIndex1Name);
    if (!store.index1.open_update(path1.c_str(), true) || !store.index1.lock()) return false;
    int64_t size1 = store.index1.size();
    if (size1 < 0) return false;
    if (size1 < kTagIndexSize) {
        // A new table, or one whose creation was interrupted: fill it out
        // with empty chain heads, keeping any entries already there.
        std::array<uint8_t, kTagIndexSize> zeros{};
        if (!store.index1.write_at(size1, zeros.data(), static_cast<size_t>(kTagIndexSize - size1)) ||
            !store.index1.sync())
            return false;
    }
    std::string path2 = store_path(directory, kTagIndex2Name);
    std::string path3 = store_path(directory, kTagUserName);
    if (!store.index2.open_update(path2.c_str(), true) || !store.users.open_update(path3.c_str(), true)) return false;
    int64_t size2 = store.index2.size();
    int64_t size3 = store.users.size();
    if (size2 < 0 || size3 < 0) return false;
    // Record numbers are 16-bit: a file longer than they reach is damaged,
    // and its size must not decide how much is read into memory.
    if (size2 / kTagChainRecordSize > kTagMaxRecords + 1 || size3 / kTagRecordSize > kTagMaxRecords + 1) return false;
    if (size2 < kTagChainRecordSize) {
        // Record 0 is the placeholder that no chain uses.
        if (!store.write_chain(0, ChainEntry{0, 1, 0}) || !store.index2.sync()) return false;
        size2 = kTagChainRecordSize;
    }
    if (size3 < kTagRecordSize) {
        TagRecordBytes zero{};
        if (!store.users.write_at(0, zero.data(), zero.size()) || !store.users.sync()) return false;
        size3 = kTagRecordSize;
    }
    // A record cut short at the end does not count; the next append
    // overwrites it.
    store.chain_count = size2 / kTagChainRecordSize;
    store.user_count = size3 / kTagRecordSize;
    return size1 >= kTagIndexSize || relink_orphans(store);
}

// Appends the record and a chain entry for it, flushed, and returns the
// chain entry's number (the caller then links it in), or -1.
int64_t append_caller(OpenStore& store, int16_t user, const TagRecordBytes& record, int64_t& record_number) {
    if (store.chain_count >= kTagMaxRecords + 1 || store.user_count >= kTagMaxRecords + 1) return -1;
    record_number = store.user_count;
    if (!store.users.write_at(record_number * kTagRecordSize, record.data(), record.size()) || !store.users.sync())
        return -1;
    ++store.user_count;
    int64_t chain = store.chain_count;
    if (!store.write_chain(chain, ChainEntry{user, 0, static_cast<int16_t>(record_number)}) || !store.index2.sync())
        return -1;
    ++store.chain_count;
    return chain;
}

// Finds the user's record in the chain of `hash`, appending `initial` for
// the user when the chain does not hold it.  Returns the USER.TAG record
// number and sets `added`, or -1 when the store is damaged or full.
int64_t find_or_append(OpenStore& store, int hash, int16_t user, const TagRecordBytes& initial, bool& added) {
    added = false;
    uint8_t head_raw[4];
    if (!store.index1.read_at(static_cast<int64_t>(hash) * 4, head_raw, sizeof head_raw)) return -1;
    uint32_t head = get32(head_raw);
    int64_t record_number = -1;
    if (head == 0) {
        int64_t chain = append_caller(store, user, initial, record_number);
        if (chain < 0) return -1;
        put32(head_raw, static_cast<uint32_t>(chain));
        if (!store.index1.write_at(static_cast<int64_t>(hash) * 4, head_raw, sizeof head_raw) || !store.index1.sync())
            return -1;
        added = true;
        return record_number;
    }
    int64_t number = head;
    // A damaged chain may loop; no chain is longer than the file.
    for (int64_t steps = 0; steps < store.chain_count; ++steps) {
        ChainEntry entry{};
        // Record 0 is the placeholder and never part of a chain.
        if (number == 0 || !store.read_chain(number, entry)) return -1;
        if (entry.user == user) {
            if (entry.record < 0 || entry.record >= store.user_count) return -1;
            return entry.record;
        }
        if (entry.next == 0) {
            int64_t chain = append_caller(store, user, initial, record_number);
            if (chain < 0) return -1;
            entry.next = static_cast<int16_t>(chain);
            if (!store.write_chain(number, entry) || !store.index2.sync()) return -1;
            added = true;
            return record_number;
        }
        number = entry.next;
    }
    return -1;
}

} // namespace

void tag_record_decode(const TagRecordBytes& bytes, TagRecord& record) {
    read_counted(bytes.data() + kTagNameOffset, kTagNameMax, record.name);
    for (int i = 0; i < 3; ++i) read_counted(bytes.data() + kTaglineOffset[i], kTaglineTextMax, record.taglines[i]);
    record.rotation = bytes[264];
    record.mode = bytes[265];
    record.header = bytes[266];
    record.height = bytes[267];
    record.overwrite = bytes[268];
    read_counted(bytes.data() + kTagKeyFileOffset, kTagKeyFileMax, record.key_file);
    record.reply = bytes[278];
    record.key_speed = bytes[279];
    record.tag_prompt = bytes[280];
}

void tag_record_encode(const TagRecord& record, TagRecordBytes& bytes) {
    write_counted(bytes.data() + kTagNameOffset, kTagNameMax, record.name);
    for (int i = 0; i < 3; ++i) write_counted(bytes.data() + kTaglineOffset[i], kTaglineTextMax, record.taglines[i]);
    bytes[264] = record.rotation;
    bytes[265] = record.mode;
    bytes[266] = record.header;
    bytes[267] = record.height;
    bytes[268] = record.overwrite;
    write_counted(bytes.data() + kTagKeyFileOffset, kTagKeyFileMax, record.key_file);
    bytes[278] = record.reply;
    bytes[279] = record.key_speed;
    bytes[280] = record.tag_prompt;
}

std::string tag_record_name(const TagRecordBytes& bytes) {
    int length = std::min<int>(bytes[kTagNameOffset], kTagNameMax);
    return std::string(reinterpret_cast<const char*>(bytes.data() + kTagNameOffset + 1), static_cast<size_t>(length));
}

int tag_name_hash(std::string_view name) {
    uint16_t h = 0;
    size_t i = 0;
    for (; i + 1 < name.size(); i += 2) {
        auto first = static_cast<uint8_t>(name[i]);
        auto second = static_cast<uint8_t>(name[i + 1]);
        h = static_cast<uint16_t>(static_cast<uint16_t>((first << 8) ^ h) + second);
    }
    if (i < name.size()) h = static_cast<uint16_t>(h ^ static_cast<uint8_t>(name[i]));
    int hash = (h >> 2) & 2047;
    return hash == 0 ? 1 : hash;
}

int16_t tag_derived_user_number(std::string_view name) {
    uint16_t g = 0;
    size_t i = 0;
    for (; i + 1 < name.size(); i += 2) {
        auto first = static_cast<uint8_t>(name[i]);
        auto second = static_cast<uint8_t>(name[i + 1]);
        g = static_cast<uint16_t>(static_cast<uint16_t>((second << 8) ^ g) + first);
    }
    if (i < name.size()) g = static_cast<uint16_t>(g ^ static_cast<uint8_t>(name[i]));
    return g == 0 ? int16_t{1} : static_cast<int16_t>(g);
}

int tag_store_create(const char* directory) {
    OpenStore store;
    return open_store(directory ? directory : "", store) ? 0 : -1;
}

int tag_store_open_caller(TagStore& store, std::string_view name, int user_number) {
    name = name.substr(0, std::min<size_t>(name.size(), kTagNameMax));
    auto user = static_cast<int16_t>(user_number);
    if (user == 0) user = tag_derived_user_number(name);
    int hash = tag_name_hash(name);

    store.record.fill(0);
    store.record[kTagNameOffset] = static_cast<uint8_t>(name.size());
    std::memcpy(store.record.data() + kTagNameOffset + 1, name.data(), name.size());
    store.record_number = -1;

    OpenStore files;
    if (!open_store(store.directory, files)) return -1;
    bool added = false;
    int64_t number = find_or_append(files, hash, user, store.record, added);
    if (number < 0) return -1;
    TagRecordBytes read{};
    if (!files.users.read_at(number * kTagRecordSize, read.data(), read.size())) return -1;
    store.record = read;
    store.record_number = static_cast<int>(number);
    return store.record_number;
}

int tag_store_read_record_zero(TagStore& store) {
    store.record.fill(0);
    store.record_number = 0;
    StoreFile users;
    if (!users.open_read(store_path(store.directory, kTagUserName).c_str())) return -1;
    TagRecordBytes read{};
    if (!users.read_at(0, read.data(), read.size())) return -1;
    store.record = read;
    return 0;
}

int tag_store_write_back(const TagStore& store) {
    if (store.record_number < 0) return -1;
    OpenStore files;
    if (!open_store(store.directory, files)) return -1;
    // Only a record that exists is rewritten: a number past the end would
    // leave a hole that no chain accounts for.
    if (store.record_number >= files.user_count) return -1;
    if (!files.users.write_at(static_cast<int64_t>(store.record_number) * kTagRecordSize, store.record.data(),
                              store.record.size()) ||
        !files.users.sync())
        return -1;
    return 0;
}

int tag_store_add(const char* directory, int user_number, std::string_view name, const TagRecordBytes& record) {
    OpenStore files;
    if (!open_store(directory ? directory : "", files)) return -1;
    bool added = false;
    int64_t number = find_or_append(files, tag_name_hash(name), static_cast<int16_t>(user_number), record, added);
    if (number < 0) return -1;
    return added ? 1 : 0;
}

// Any bytes as HASH and SCRIVLET.DIC (the first two bytes say how much is
// HASH): lookups, the acceptance rule and suggestions must stay inside their
// buffers, whatever offsets and lengths the files claim.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dos/dictionary.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t hash_size = std::min<size_t>((data[0] | data[1] << 8) % (kHashFileSize + 1), size - 2);
    const uint8_t* hash = data + 2;
    const uint8_t* dic = hash + hash_size;
    const size_t dic_size = size - 2 - hash_size;
    const std::string hash_path = scratch_file::write(hash, hash_size, 0);
    const std::string dic_path = scratch_file::write(dic, dic_size, 1);

    DosDictionary dictionary;
    std::string failed;
    if (!dictionary.open(hash_path, dic_path, failed)) std::abort();
    // Words taken from the input itself, so that the fuzzer can steer them
    // at what the files hold.
    const std::string bytes(reinterpret_cast<const char*>(dic), std::min<size_t>(dic_size, 24));
    for (size_t length = 1; length <= bytes.size(); length += 3) {
        const std::string word = bytes.substr(0, length);
        dictionary.dict_lookup(word);
        dictionary.word_known(word);
    }
    for (const char* word : {"spelling", "happiest", "creations", "Paris"}) dictionary.word_known(word);
    const auto found = dictionary.suggestions(bytes.substr(0, 8));
    if (found.size() > kMaxSuggestions) std::abort();
    return 0;
}

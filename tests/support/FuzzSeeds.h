#pragma once
// Seeds for a reader's fuzzer: each reads with its code and writes back; with
// TESS_WRITE_FUZZ_SEEDS=<folder> in the environment each is also written
// there as seed_<name>.
#include "model/ResultCode.h"
#include "support/SmfBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tess::test {

struct FuzzSeed {
    const char* name;
    Bytes bytes;
    Result code;
};

// Document has readFromBytes and writeToBytes. Whatever a seed's image writes
// back, a partial image after a failed read included, is a whole file: it must
// read again cleanly and write the very same bytes. The seeds named in `exact`
// must also write back byte for byte what they were read from.
template <class Document>
void expectSeedsReadAndWriteBack(const std::vector<FuzzSeed>& seeds, const std::vector<std::string>& exact = {})
{
    const char* dir = std::getenv("TESS_WRITE_FUZZ_SEEDS");
    for (const FuzzSeed& seed : seeds) {
        Document doc;
        EXPECT_EQ(doc.readFromBytes(seed.bytes), seed.code) << seed.name;
        Bytes out;
        const Result written = doc.writeToBytes(out);
        EXPECT_EQ(written, kOk) << seed.name;
        if (written == kOk) {
            Document again;
            EXPECT_EQ(again.readFromBytes(out), kOk) << seed.name;
            Bytes twice;
            EXPECT_EQ(again.writeToBytes(twice), kOk) << seed.name;
            EXPECT_EQ(twice, out) << seed.name;
        }
        for (const std::string& name : exact) {
            if (name == seed.name) {
                EXPECT_EQ(out, seed.bytes) << seed.name;
            }
        }
        if (dir) {
            std::ofstream file(std::string(dir) + "/seed_" + seed.name, std::ios::binary);
            file.write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
        }
    }
}

} // namespace tess::test

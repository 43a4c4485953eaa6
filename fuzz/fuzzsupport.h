#pragma once

#include "storedform.h"

#include <QByteArrayView>

#include <simdjson.h>

#include <cstdio>
#include <cstdlib>

// Stops the run with a message; libFuzzer keeps the input that got here as a crash.
#define FUZZ_REQUIRE(condition, ...)                                                                                   \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "property failed: %s: ", #condition);                                                 \
            std::fprintf(stderr, __VA_ARGS__);                                                                         \
            std::fputc('\n', stderr);                                                                                  \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace fuzz {

// The stored-form readers report text that is not JSON as data corrupted at the root; every
// other data-corrupted error (a bad UUID, an unknown category) has a coding path.
inline bool saysNotJson(const DecodingError &error)
{
    return error.kind == DecodingError::Kind::DataCorrupted && error.codingPath.isEmpty();
}

// The readers must call the bytes JSON exactly when simdjson's DOM parser does, except where
// that parser gives up on a number: it refuses valid numbers beyond the 64-bit and double
// range, and says so with the same error as for a malformed number.
template <typename T>
void checkJsonVerdict(QByteArrayView bytes, const DecodeResult<T> &result)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    const simdjson::padded_string padded(bytes.isEmpty() ? "" : bytes.data(), size_t(bytes.size()));
    const simdjson::error_code dom = parser.parse(padded).get(root);
    const bool oursNotJson = !result.ok() && saysNotJson(result.error);
    if (dom == simdjson::SUCCESS)
        FUZZ_REQUIRE(!oursNotJson, "the DOM parser reads it, the reader says: %s",
                     qPrintable(result.error.toString()));
    else if (dom != simdjson::NUMBER_ERROR)
        FUZZ_REQUIRE(oursNotJson, "the DOM parser says %s, the reader %s", simdjson::error_message(dom),
                     result.ok() ? "reads it" : qPrintable(result.error.toString()));
}

// Categories as the stored form keeps them: a colour is kept as its colour text, without
// opacity, so two custom categories are the same when their colour texts are.
inline bool sameStoredCategory(const Category &a, const Category &b)
{
    if (a.kind() != b.kind())
        return false;
    if (!a.isCustom())
        return true;
    const CustomCategory &x = a.customCategory();
    const CustomCategory &y = b.customCategory();
    return x.id == y.id && x.name == y.name && x.icon == y.icon && x.color.toHex() == y.color.toHex();
}

} // namespace fuzz

#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Takes typed values off the front of a fuzzer's input; past the end every
// value is zero or empty.
class TFuzzInput {
public:
    TFuzzInput(const uint8_t *data, size_t size) : FData(data), FSize(size) {}

    bool AtEnd() const { return FSize == 0; }
    uint8_t Byte() { return FSize > 0 ? (--FSize, *FData++) : 0; }
    uint16_t Unit() { return uint16_t(Byte() | Byte() << 8); }
    // A string of at most maxUnits UTF-16 code units, its length first.
    QString Units(int maxUnits)
    {
        QString s;
        for (int n = Byte() % (maxUnits + 1); n > 0 && FSize > 0; --n)
            s += QChar(Unit());
        return s;
    }
    QByteArray Rest()
    {
        QByteArray rest(reinterpret_cast<const char *>(FData), qsizetype(FSize));
        FSize = 0;
        return rest;
    }

private:
    const uint8_t *FData;
    size_t FSize;
};

// A broken property: the fuzzer keeps the input that shows it.
#define FUZZ_CHECK(condition)                                                                                       \
    do {                                                                                                            \
        if (!(condition)) {                                                                                         \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                            \
            abort();                                                                                                \
        }                                                                                                           \
    } while (false)

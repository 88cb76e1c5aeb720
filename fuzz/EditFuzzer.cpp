// The edit control driven by the fuzzer's bytes: five bytes a step, an
// operation and its detail, as a user, an input method and a screen reader
// would; after every step the text told through its change events is its
// text and the selection lies whole inside it.
#include <QApplication>
#include <QClipboard>
#include <cstdio>

#include "EditStorm.h"
#include "FuzzInput.h"
#include "platform/edit/Memo.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit Qt's own statics are gone before it.
    static auto *application = new QApplication(*argc, *argv);
    (void)application;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each input starts from the same state: nothing copied by the last.
    QGuiApplication::clipboard()->clear();
    TFuzzInput input(data, size);
    TMemo memo;
    memo.resize(300, 150);
    memo.show();
    memo.SetWordWrap(input.Byte() & 1);
    memo.SetText(QStringLiteral("first line 中文\r\n\r\nsecond \U0001F600 line\r\nthird"));
    TEditStorm storm(memo);
    while (!input.AtEnd()) {
        const uint8_t code = input.Byte();
        const uint32_t detail = uint32_t(input.Unit()) | uint32_t(input.Unit()) << 16;
        storm.Apply(code, detail);
        const QString inconsistency = storm.Inconsistency();
        if (!inconsistency.isEmpty())
            fprintf(stderr, "%s\n", qPrintable(inconsistency));
        FUZZ_CHECK(inconsistency.isEmpty());
    }
    memo.grab();
    return 0;
}

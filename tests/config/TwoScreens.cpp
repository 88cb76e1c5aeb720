// The settings tests run on two screens side by side: a 1280 x 1024 primary
// screen and a 1024 x 768 one to its right. Chosen before the test program's
// main starts Qt.
#include <QByteArray>
#include <QtGlobal>

namespace {

const bool TwoScreens = qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=" TWO_SCREENS_CONFIG));

} // namespace

#include "search/FindDialog.h"

#include <QWidget>

TFindDialog::TFindDialog(QWidget *owner) : QObject(owner), FOwner(owner) {}

TReplaceDialog::TReplaceDialog(QWidget *owner) : TFindDialog(owner) {}

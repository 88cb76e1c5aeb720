// The first status panel: the encoding and line breaks a save will use, so
// that a wrong guess on load is seen before it is written back.
#include "document/DocumentFormat.h"

#include "app/Scrivane.h"
#include "platform/widgets/SaveFormat.h"

QString DocumentFormatText(const TEncoding &encoding, TLineBreaks lineBreaks)
{
    return QStringLiteral("%1 | %2").arg(EncodingCaption(encoding), LineBreaksCaption(lineBreaks));
}

void TScrivaneForm::ShowDocumentFormat()
{
    StatusBar1->SetPanelText(0, DocumentFormatText(Memo1->Lines.Encoding(), Memo1->Lines.LineBreaks()));
}

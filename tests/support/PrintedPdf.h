#pragma once

#include "support/PdfText.h"

#include "report/TfrmPreview.h"
#include "support/TestRecorder.h"

#include <QDialog>
#include <functional>
#include <gtest/gtest.h>

namespace qh::test {

// Runs a print command, saves the preview it opens as `pdf` with 导出PDF and
// returns the text of that PDF.
inline QString printedThroughPreview(ui::TestRecorder &recorder, const QString &pdf, const std::function<void()> &print,
                                     bool layout = true)
{
    bool saved = false;
    recorder.onNextDialog([&](QDialog *d) {
        auto *preview = qobject_cast<TfrmPreview *>(d);
        ASSERT_NE(preview, nullptr);
        recorder.answerNextFile(pdf);
        saved = preview->savePdf();
    });
    print();
    EXPECT_TRUE(saved) << "the preview saved the PDF";
    return pdfText(pdf.endsWith(QLatin1String(".pdf")) ? pdf : pdf + QStringLiteral(".pdf"), layout);
}

} // namespace qh::test

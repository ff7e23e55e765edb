/*
 * Runs the registration window and the editing window through a sweep that puts file faults into
 * their save. Each path supplies a preparation of the archive, the operator's steps and a check of
 * the personnel list afterwards. The windows report an error by showing it, so the recorded
 * messages are turned back into an AppError for the sweep to see. The recorder and the picture's
 * path are shared by the lambdas and must outlive them.
 */
#include "faults/SweepArchives.h"
#include "support/LoggedIn.h"
#include "support/UiDriver.h"

#include "admin/Session.h"
#include "personnel/PersonnelList.h"
#include "data/DbError.h"
#include "data/ListModel.h"
#include "personnel/PersonForm.h"
#include "personnel/TfrmAddInfo.h"
#include "personnel/TfrmEditInfo.h"
#include "support/TestRecorder.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::MsgIcon;
using qh::ui::TestRecorder;

namespace {

// What the window showed as an error is what the operator was told.
void throwIfAnErrorWasShown(const TestRecorder &recorder)
{
    for (const auto &message : recorder.messages()) {
        if (message.icon == MsgIcon::Critical)
            throw AppError(message.text);
    }
}

// A list that is closed after a run has nothing to compare. An open one must have as many rows as
// there are employees with sflz=0.
void personnelListMatches(TempArchive &archive)
{
    ListModel &list = archive.dm().UniQuery1();
    if (!list.isOpen())
        return;
    EXPECT_EQ(list.rowCount(), archive.db().scalar(QStringLiteral("select count(*) from baseinfo where sflz=0")).toInt())
        << "the personnel list shows what the archive holds";
}

} // namespace

// The registration and editing windows, driven as the operator drives them,
// with a file fault at each call of their save.
TEST(FaultSweeps, RegistrationWithAPhotoAndEditingSurviveAFaultAtEveryCall)
{
    LoggedInAsAdministrator loggedIn;
    TestRecorder recorder;
    QString picture;
    const std::vector<WritePath> paths = {
        {"registration with photo",
         [&](TempArchive &a) {
             threeEmployees(a);
             picture = a.file(QStringLiteral("face.bmp"));
             QImage face(60, 80, QImage::Format_RGB32);
             face.fill(QColor(40, 120, 200));
             ASSERT_TRUE(face.save(picture, "BMP"));
         },
         [&](TempArchive &a) {
             // The recorder serves all runs; a message left from an earlier one would be taken for
             // an error of this one.
             recorder.clear();
             a.dm().UniQuery1().close();
             loadPersonnelList(a.db(), a.dm().UniQuery1());
             TfrmAddInfo window(a.dm());
             // The answer has to be waiting before the click, which is what asks for the file.
             recorder.answerNextFile(picture);
             click(&window, "btnChoosePhoto");
             window.form()->setText(QStringLiteral("Name"), QStringLiteral("张三"));
             window.save();
             throwIfAnErrorWasShown(recorder);
         },
         personnelListMatches},
        {"editing with a new number", threeEmployees,
         [&](TempArchive &a) {
             recorder.clear();
             ListModel &list = a.dm().UniQuery1();
             list.close();
             loadPersonnelList(a.db(), list);
             // The editing window is given no row, so 0002 must be the list's current row before
             // the window is built.
             for (int row = 0; row < list.rowCount(); ++row) {
                 if (list.text(row, QStringLiteral("BID")) == QLatin1String("0002"))
                     list.setCurrentRow(row);
             }
             TfrmEditInfo window(a.dm());
             window.form()->setText(QStringLiteral("BID"), QStringLiteral("0009"));
             window.form()->setText(QStringLiteral("Mobile"), QStringLiteral("13900000000"));
             window.save();
             throwIfAnErrorWasShown(recorder);
         },
         personnelListMatches},
    };
    for (const WritePath &path : paths) {
        const SweepFigures figures = sweepWritePath(path);
        report(path.name, figures);
        if (HasFailure())
            return;
    }
}

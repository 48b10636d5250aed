// A document recovered from an auto-save is unsaved work: modified, with a
// history change that undoes to the same document.
#include "edit_fixture.h"

#include "engine/edit/document_commands.h"

namespace vorn::test {
namespace recovered_document_test {

class RecoveredDocumentTest : public EditFixture {};

TEST_F(RecoveredDocumentTest, CountsAsAChangeThatAltersNothing)
{
    doc->modified = 0;
    const TDocState before = StateOf(*doc);
    const int serial = history.serial;
    MarkDocumentRecovered(*doc, history);
    EXPECT_EQ(doc->modified, 1);
    EXPECT_NE(history.serial, serial);
    EXPECT_NE(history.changeCounter, 0);
    EXPECT_EQ(Newest().kind, kHistoryResolution);
    EXPECT_EQ(StateOf(*doc), before);
    Undo();
    EXPECT_EQ(StateOf(*doc), before);
}

} // namespace recovered_document_test
} // namespace vorn::test

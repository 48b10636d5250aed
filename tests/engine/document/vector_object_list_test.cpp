// The object list of a vector layer and the layer queries over it.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_layer.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace vector_object_list_test {

// Objects named "0", "1", ... bottom to top.
void Fill(TVectorObjectList& list, int n)
{
    // Names start at "0" on every call, whatever the list already holds. The assertion below ends
    // only this helper, not the test that called it.
    for (int i = 0; i < n; ++i) {
        CMangaVectorObject* o = list.AppendNew();
        ASSERT_NE(o, nullptr);
        o->name = std::to_wstring(i);
    }
}

// Joins the names from bottom to top, so "120" means that object 0 is now last. This reads clearly
// only while names have one digit, that is up to ten objects.
std::wstring Order(const TVectorObjectList& list)
{
    std::wstring s;
    for (int i = 0; i < list.Count(); ++i)
        s += list.Get(i)->name;
    return s;
}

std::vector<int> Flags(const TVectorObjectList& list)
{
    std::vector<int> flags;
    for (int i = 0; i < list.Count(); ++i)
        flags.push_back(list.IsSelected(i) ? 1 : 0);
    return flags;
}

// Leaves the current index alone, which lets tests set up a current object that is not flagged.
void SetFlags(TVectorObjectList& list, const std::vector<int>& flags)
{
    for (int i = 0; i < static_cast<int>(flags.size()); ++i)
        list.SetSelected(i, flags[static_cast<std::size_t>(i)] != 0);
}

TEST(VectorObjectList, InsertNewPlacesTheObjectAndSelectsOnlyIt)
{
    struct Case {
        int index;
        std::wstring order;
        int current;
    };
    // Indexes 0 to 2 are taken as they are; 5 and -1 both mean the end. The new object is current
    // each time, and the flag set on object 0 beforehand must be gone.
    const Case cases[] = {{0, L"N01", 0}, {1, L"0N1", 1}, {2, L"01N", 2}, {5, L"01N", 2}, {-1, L"01N", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        TVectorObjectList list(kVectorObjectCapacity);
        Fill(list, 2);
        list.SetSelected(0, true);
        CMangaVectorObject* made = list.InsertNew(c.index);
        ASSERT_NE(made, nullptr);
        made->name = L"N";
        EXPECT_EQ(made->kind, 0);
        EXPECT_EQ(made->document, nullptr);
        EXPECT_EQ(Order(list), c.order);
        EXPECT_EQ(list.CurrentIndex(), c.current);
        // The list of objects and the list of flags each carry a current index, and the two must
        // agree.
        EXPECT_EQ(list.selected.current, c.current);
        EXPECT_EQ(list.SelectedCount(), 1);
        EXPECT_TRUE(list.IsSelected(c.current));
    }
}

TEST(VectorObjectList, FullListMakesNothingAndKeepsOnlyTheCurrentSelected)
{
    TVectorObjectList list(kVectorObjectCapacity);
    Fill(list, kVectorObjectCapacity);
    list.list.current = 7;
    list.SetSelected(1, true);
    list.SetSelected(7, true);
    // The refused insertion still has an effect: the selection shrinks to the current object, so
    // the flag on 1 goes and the one on 7 stays.
    EXPECT_EQ(list.InsertNew(0), nullptr);
    EXPECT_EQ(list.Count(), kVectorObjectCapacity);
    EXPECT_EQ(list.selected.count, kVectorObjectCapacity);
    EXPECT_EQ(list.SelectedCount(), 1);
    EXPECT_TRUE(list.IsSelected(7));
    EXPECT_EQ(list.CurrentIndex(), 7);
}

TEST(VectorObjectList, MoveCarriesTheFlagWithItsObject)
{
    TVectorObjectList list(kVectorObjectCapacity);
    Fill(list, 3);
    SetFlags(list, {1, 0, 0});
    // The destination comes first, the source second: object 0 goes to index 2, "012" becomes
    // "120", and the current index follows to the destination.
    EXPECT_TRUE(list.Move(2, 0));
    EXPECT_EQ(Order(list), L"120");
    EXPECT_EQ(Flags(list), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(list.CurrentIndex(), 2);
    EXPECT_TRUE(list.Move(0, 2));
    EXPECT_EQ(Order(list), L"012");
    EXPECT_EQ(Flags(list), (std::vector<int>{1, 0, 0}));

    // Moving an object onto itself or using an index outside the list is refused and leaves the
    // order as it was.
    EXPECT_FALSE(list.Move(0, 0));
    EXPECT_FALSE(list.Move(3, 0));
    EXPECT_EQ(Order(list), L"012");
    TVectorObjectList one(kVectorObjectCapacity);
    Fill(one, 1);
    EXPECT_FALSE(one.Move(0, 0));
    EXPECT_FALSE(one.Move(1, 0));
}

TEST(VectorObjectList, SelectOnlyIgnoresIndexesOutsideTheList)
{
    TVectorObjectList list(kVectorObjectCapacity);
    Fill(list, 3);
    SetFlags(list, {1, 0, 1});
    list.list.current = 2;
    // One below and one above the valid range 0 to 2; neither may clear the existing flags on the
    // way.
    for (const int outside : {-1, 3}) {
        list.SelectOnly(outside);
        EXPECT_EQ(list.CurrentIndex(), 2);
        EXPECT_EQ(Flags(list), (std::vector<int>{1, 0, 1}));
    }
    list.SelectOnly(1);
    EXPECT_EQ(list.CurrentIndex(), 1);
    EXPECT_EQ(list.selected.current, 1);
    EXPECT_EQ(Flags(list), (std::vector<int>{0, 1, 0}));
}

TEST(VectorObjectList, SyncSelectionRepairsTheCurrentEntry)
{
    TVectorObjectList list(kVectorObjectCapacity);
    Fill(list, 3);
    SetFlags(list, {1, 1, 0});
    list.list.current = 2;
    // Flags exist but the current object 2 has none, so the current index moves to flagged object
    // 1 and the flags stay.
    list.SyncSelection();
    EXPECT_EQ(list.CurrentIndex(), 1);
    EXPECT_EQ(Flags(list), (std::vector<int>{1, 1, 0}));

    SetFlags(list, {0, 0, 0});
    list.list.current = 2;
    // With no flag anywhere the repair goes the other way: the current index stays and its object
    // gets flagged.
    list.SyncSelection();
    EXPECT_EQ(list.CurrentIndex(), 2);
    EXPECT_EQ(Flags(list), (std::vector<int>{0, 0, 1}));

    TVectorObjectList empty(kVectorObjectCapacity);
    empty.SyncSelection();
    EXPECT_EQ(empty.CurrentIndex(), -1);
}

// One object of each sort the queries tell apart: 0 is a rectangle, 1 a path object (a polygon
// without points), 2 a page guide. The selection is cleared last, so each test starts without
// flags.
class VectorLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layer.kind = kLayerVector;
        Fill(layer.objects, 3);
        layer.objects.Get(0)->SetRect(0, 0, 1, 1);
        layer.objects.Get(1)->SetPolygon(TPointList(), false, 1);
        layer.objects.Get(2)->MakeComic(L"page");
        layer.objects.ClearSelection();
    }
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaLayer layer;
};

TEST_F(VectorLayerTest, VisibleObjectQuery)
{
    EXPECT_TRUE(layer.HasVisibleObject());
    for (int i = 0; i < 3; ++i)
        layer.objects.Get(i)->visible = false;
    EXPECT_FALSE(layer.HasVisibleObject());
    layer.objects.Get(1)->visible = true;
    EXPECT_TRUE(layer.HasVisibleObject());
    // The visible polygon is still in the list; the layer's kind alone turns the answer to false.
    layer.kind = kLayer32bpp;
    EXPECT_FALSE(layer.HasVisibleObject());
    CMangaLayer empty;
    empty.kind = kLayerVector;
    EXPECT_FALSE(empty.HasVisibleObject());
}

TEST_F(VectorLayerTest, SelectedPathAndEditableContent)
{
    EXPECT_FALSE(layer.HasSelectedPathObject());
    EXPECT_FALSE(layer.HasEditableContent());
    // A selected page guide is not editable content.
    layer.objects.SetSelected(2, true);
    EXPECT_FALSE(layer.HasEditableContent());
    // The rectangle makes the content editable, yet it is not a path object, so the two queries
    // differ here.
    layer.objects.SetSelected(0, true);
    EXPECT_TRUE(layer.HasEditableContent());
    EXPECT_FALSE(layer.HasSelectedPathObject());
    // Hiding the rectangle leaves only the page guide flagged and visible, which is not enough.
    layer.objects.Get(0)->visible = false;
    EXPECT_FALSE(layer.HasEditableContent());
    layer.objects.SetSelected(1, true);
    EXPECT_TRUE(layer.HasSelectedPathObject());
    EXPECT_TRUE(layer.HasEditableContent());
    // A locked layer answers false to both, although the polygon is still flagged and visible.
    layer.locked = 1;
    EXPECT_FALSE(layer.HasSelectedPathObject());
    EXPECT_FALSE(layer.HasEditableContent());
}

TEST_F(VectorLayerTest, CopyPropertiesCopiesObjectsAndTheirSelection)
{
    layer.objects.SetSelected(1, true);
    layer.objects.Get(0)->color = 0xff123456u;
    CMangaLayer copy;
    // Five objects to begin with, so a copy that appended or left a remainder would not end at
    // three.
    Fill(copy.objects, 5);
    ASSERT_TRUE(copy.CopyProperties(layer, &doc));
    ASSERT_EQ(copy.objects.Count(), 3);
    EXPECT_EQ(Flags(copy.objects), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(copy.objects.CurrentIndex(), 1);
    EXPECT_EQ(copy.objects.Get(0)->color, 0xff123456u);
    EXPECT_EQ(copy.objects.Get(2)->kind, kVectorComicGuide);
    for (int i = 0; i < 3; ++i) {
        // The copies belong to the document passed in, and they are objects of their own, not
        // shared pointers.
        EXPECT_EQ(copy.objects.Get(i)->document, &doc);
        EXPECT_NE(copy.objects.Get(i), layer.objects.Get(i));
    }
}

}  // namespace vector_object_list_test
} // namespace vorn

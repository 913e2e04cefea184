/*
 * Tests a singly linked list whose links lie in the elements themselves. Append and InsertSorted
 * set an element's next pointer, Remove unlinks the element but leaves that pointer as it was, and
 * DeleteAll frees the elements. An element can therefore be in one list at a time, and much of the
 * testing is about stale pointers, foreign elements and double insertion. Most elements live on
 * the stack, which works because the list does not free them unless told to. Compile-time checks
 * cover which element types are accepted.
 */
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "battle/simulation/common/LinkedList.h"

namespace {

// Key first, then next, as the map objects and vehicle entries have them.
struct KeyFirst {
    uint32_t key = 0;
    KeyFirst* next = nullptr;
};

// Next first, as the trigger zones and objectives have them; with a member
// that owns memory, so that a delete without its destructor would leak.
struct NextFirst {
    NextFirst* next = nullptr;
    std::string label;
};

// Follows the next pointers and ignores the count, so comparing both shows whether they agree.
template <class T>
std::vector<T*> Elements(const LinkedList<T>& list) {
    std::vector<T*> elements;
    for (T* element = list.head; element; element = element->next) elements.push_back(element);
    return elements;
}

// Append returns the element it was given. The largest unsigned index is tried too, as it is what
// an index of -1 turns into.
TEST(LinkedList, StartsEmptyAndGetAtStopsAtTheCount) {
    LinkedList<KeyFirst> list;
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.GetAt(0), nullptr);

    KeyFirst a, b, c;
    list.Append(&a);
    list.Append(&b);
    EXPECT_EQ(list.Append(&c), &c);
    EXPECT_EQ(list.count, 3u);
    EXPECT_EQ(list.GetAt(0), &a);
    EXPECT_EQ(list.GetAt(2), &c);
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetAt(UINT32_MAX), nullptr);
}

// The list grows as 5; 3 5; 3 5 5; then the top key at the end and 1 at the front. The second five
// goes before the first. Compared as signed numbers, 0xFFFFFFFF would be -1 and stand first.
TEST(LinkedList, InsertSortedComparesUnsignedAndPutsEqualKeysFirst) {
    KeyFirst five{5}, three{3}, secondFive{5}, top{0xFFFFFFFFu}, one{1};
    LinkedList<KeyFirst> list;
    for (KeyFirst* element : {&five, &three, &secondFive, &top, &one}) list.InsertSorted(element);
    EXPECT_EQ(Elements(list), (std::vector<KeyFirst*>{&one, &three, &secondFive, &five, &top}));
    EXPECT_EQ(list.count, 5u);
    EXPECT_EQ(top.next, nullptr);
}

// Remove returns the element if it was in this list and null otherwise. The head, a middle element
// and the tail are taken out in turn, because each needs a different pointer changed.
TEST(LinkedList, RemoveUnlinksOnlyItsOwnElements) {
    KeyFirst a, b, c, d, foreign;
    LinkedList<KeyFirst> list;
    LinkedList<KeyFirst> other;
    for (KeyFirst* element : {&a, &b, &c, &d}) list.Append(element);
    other.Append(&foreign);

    EXPECT_EQ(list.Remove(&a), &a);  // head
    EXPECT_EQ(list.Remove(&c), &c);  // middle
    EXPECT_EQ(c.next, &d);           // left as it was
    EXPECT_EQ(list.Remove(&d), &d);  // tail
    EXPECT_EQ(Elements(list), std::vector<KeyFirst*>{&b});
    EXPECT_EQ(b.next, nullptr);

    EXPECT_EQ(list.Remove(nullptr), nullptr);
    // The foreign element is in another list. Neither list's count may change, so membership has
    // to be decided by the list itself.
    EXPECT_EQ(list.Remove(&foreign), nullptr);
    EXPECT_EQ(list.Remove(&a), nullptr);  // already removed
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(other.count, 1u);
    EXPECT_EQ(other.head, &foreign);
}

// If an insertion kept the old next pointer of b, the new list would run on into c, which still
// belongs to the first list.
TEST(LinkedList, AStaleNextNeverCrossLinksTwoLists) {
    KeyFirst a, b, c, x{7};
    LinkedList<KeyFirst> first;
    for (KeyFirst* element : {&a, &b, &c}) first.Append(element);
    first.Remove(&b);  // b.next still points at c

    LinkedList<KeyFirst> appended;
    appended.Append(&b);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(Elements(appended), std::vector<KeyFirst*>{&b});

    appended.Remove(&b);
    // Points b at c again by hand, so that InsertSorted meets the same stale pointer as Append did
    // above. Key 9 puts b after x, whose key is 7.
    b.next = &c;
    b.key = 9;
    LinkedList<KeyFirst> sorted;
    sorted.InsertSorted(&b);
    EXPECT_EQ(b.next, nullptr);
    sorted.InsertSorted(&x);
    EXPECT_EQ(Elements(sorted), (std::vector<KeyFirst*>{&x, &b}));
    EXPECT_EQ(Elements(first), (std::vector<KeyFirst*>{&a, &c}));
}

// The same operations must work when next is the first member, so the list may not rely on a fixed
// position of the field.
TEST(LinkedList, WorksWithNextFirstRecords) {
    NextFirst a, b;
    LinkedList<NextFirst> list;
    list.Append(&a);
    list.Append(&b);
    EXPECT_EQ(list.GetAt(1), &b);
    EXPECT_EQ(list.Remove(&a), &a);
    EXPECT_EQ(list.head, &b);
}

TEST(LinkedList, DeleteAllRunsTheDestructors) {
    LinkedList<NextFirst> empty;
    empty.DeleteAll();
    EXPECT_EQ(empty.count, 0u);

    LinkedList<NextFirst> list;
    // The strings have 100 characters so that they need heap memory; a short one could fit inside
    // the string object and hide a destructor that was not run.
    for (int i = 0; i < 3; ++i) list.Append(new NextFirst{nullptr, std::string(100, 'x')});
    list.DeleteAll();  // LeakSanitizer reports the strings if their destructors did not run
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.count, 0u);
}

// After the move just one list may refer to the elements. Copying is ruled out for the same
// reason: two lists would share, and could both delete, the same elements.
TEST(LinkedList, MovingEmptiesTheSource) {
    KeyFirst a;
    LinkedList<KeyFirst> list;
    list.Append(&a);
    LinkedList<KeyFirst> moved(std::move(list));
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(moved.head, &a);
    EXPECT_EQ(moved.count, 1u);
    static_assert(!std::is_copy_constructible_v<LinkedList<KeyFirst>>);
    static_assert(!std::is_copy_assignable_v<LinkedList<KeyFirst>>);
}

// Asks whether the call compiles, so that a refused element type can be asserted as false instead
// of breaking the build.
template <class T>
concept CanInsertSorted = requires(LinkedList<T>& list, T* element) { list.InsertSorted(element); };

TEST(LinkedList, ElementsNeedNamedFields) {
    static_assert(CanInsertSorted<KeyFirst>);
    static_assert(!CanInsertSorted<NextFirst>);  // no key
    static_assert(LinkedElement<NextFirst>);
    struct NoNext {
        uint32_t key;
        void* link;
    };
    static_assert(!LinkedElement<NoNext>);
    // A signed key is refused by the type check, since the sorted order is defined on unsigned
    // values.
    struct SignedKey {
        int32_t key;
        SignedKey* next;
    };
    static_assert(!KeyedLinkedElement<SignedKey>);
}

// EXPECT_DEATH runs its statement in a child process, so the list here is unchanged after the
// first check and still fit for the second. GoogleTest runs suites whose names end in DeathTest
// before the others.
TEST(LinkedListDeathTest, InsertingAnElementTwiceStops) {
    KeyFirst a, b;
    LinkedList<KeyFirst> list;
    list.Append(&a);
    list.Append(&b);
    EXPECT_DEATH(list.Append(&a), "already in the list");
#if !defined(NDEBUG) || defined(KORVALE_LIST_CHECKS)
    // Here b is the tail and its next pointer is null, so that pointer alone can't show that it is
    // already in the list. The check is tested only in builds that meet the condition above.
    EXPECT_DEATH(list.InsertSorted(&b), "already in the list");
#endif
}

}  // namespace

#include <gtest/gtest.h>

#include "math/indexed_list.h"
#include "math/vector.h"

using PointList = IndexedList<Vector3>;

static PointList threePoints() {
  PointList l;
  for (int i = 0; i < 3; i++)
    l.append(Vector3(static_cast<float>(i), 0, 0));
  return l;
}

TEST(IndexedList, StartsEmptyAndDefined) {
  PointList l;
  EXPECT_EQ(l.count, 0);
  EXPECT_EQ(l.cachedIndex, -1);
  EXPECT_EQ(l.cachedNode, nullptr);
  EXPECT_EQ(l.cursor, nullptr);
  EXPECT_EQ(l.nodeAt(0), nullptr);
  EXPECT_EQ(l.first(), nullptr);
  EXPECT_EQ(l.next(), nullptr);
}

TEST(IndexedList, SequentialAccessWalksFromTheCache) {
  PointList l = threePoints();
  for (int i : {0, 1, 2, 1, 0, 2}) {
    PointList::Node *n = l.nodeAt(i);
    ASSERT_NE(n, nullptr);
    EXPECT_FLOAT_EQ(n->value.x, static_cast<float>(i));
    EXPECT_EQ(l.cachedIndex, i);
  }
}

// A lookup walks from the remembered pair, not from the first node: with
// the pair pointing one node ahead of the truth, every answer is one ahead.
TEST(IndexedList, LookupsStartFromTheRememberedPair) {
  PointList l = threePoints();
  l.append(Vector3(3, 0, 0));
  l.cachedIndex = 0;
  l.cachedNode = l.firstNode->next;
  EXPECT_FLOAT_EQ(l.nodeAt(1)->value.x, 2);
  EXPECT_FLOAT_EQ(l.nodeAt(2)->value.x, 3);
  EXPECT_FLOAT_EQ(l.nodeAt(1)->value.x, 2);
}

TEST(IndexedList, IndicesBeyondTheEndsGiveTheEndNodes) {
  PointList l = threePoints();
  EXPECT_EQ(l.nodeAt(10), l.last);
  // The cache holds the true index of the node reached.
  EXPECT_EQ(l.cachedIndex, 2);
  EXPECT_FLOAT_EQ(l.nodeAt(1)->value.x, 1);
  EXPECT_EQ(l.nodeAt(-1), l.firstNode);
  EXPECT_FLOAT_EQ(l.nodeAt(1)->value.x, 1);
}

TEST(IndexedList, RemoveAppendAndClearKeepTheInvariants) {
  PointList one;
  one.append(Vector3(1, 2, 3));
  one.nodeAt(0);
  one.removeLast();
  EXPECT_EQ(one.count, 0);
  EXPECT_EQ(one.firstNode, nullptr);
  EXPECT_EQ(one.last, nullptr);
  one.removeLast();  // empty: nothing but the cache changes
  EXPECT_EQ(one.cachedIndex, -1);

  PointList l = threePoints();
  l.nodeAt(2);
  l.append(Vector3(3, 0, 0));
  EXPECT_EQ(l.cachedIndex, -1);
  EXPECT_FLOAT_EQ(l.nodeAt(3)->value.x, 3);
  l.removeLast();
  EXPECT_EQ(l.last->next, nullptr);
  EXPECT_EQ(l.count, 3);

  int seen = 0;
  for (auto *n = l.first(); n; n = l.next())
    EXPECT_FLOAT_EQ(n->value.x, static_cast<float>(seen++));
  EXPECT_EQ(seen, 3);
  l.clear();
  EXPECT_EQ(l.count, 0);
  EXPECT_EQ(l.nodeAt(0), nullptr);
}

// The intro keeps lists of polylines: lists held by value in list nodes.
TEST(IndexedList, ListsOfListsCopyAndFreeCleanly) {
  IndexedList<IndexedList<Vector3>> polylines;
  polylines.appendNew()->value.append(Vector3(1, 0, 0));
  polylines.appendNew()->value.append(Vector3(2, 0, 0));
  IndexedList<IndexedList<Vector3>> copy = polylines;
  copy.nodeAt(0)->value.nodeAt(0)->value.x = 9;
  EXPECT_FLOAT_EQ(polylines.nodeAt(0)->value.nodeAt(0)->value.x, 1);
  EXPECT_EQ(copy.count, 2);
}

// A doubly linked list whose values live in the nodes. Indexed access walks
// from the last (index, node) pair it reached, so stepping through the list
// by increasing or decreasing index costs one step per call. It also
// carries one iteration cursor (first / next).
#ifndef QUORVEL_MATH_INDEXED_LIST_H
#define QUORVEL_MATH_INDEXED_LIST_H

#include <utility>

template <typename T> class IndexedList {
public:
  struct Node {
    T value;
    Node *next = nullptr;
    Node *prev = nullptr;
  };

  Node *firstNode = nullptr;  // the list's first node
  Node *last = nullptr;
  Node *cursor = nullptr;
  int count = 0;
  int cachedIndex = -1;
  Node *cachedNode = nullptr;

  IndexedList() = default;
  // Freeing the list frees its nodes; values that own memory of their own
  // (an inner list) are cleared by their owner first.
  ~IndexedList() { clear(); }
  IndexedList(const IndexedList &other) { appendAll(other); }
  IndexedList &operator=(const IndexedList &other) {
    if (this != &other) {
      clear();
      appendAll(other);
    }
    return *this;
  }
  IndexedList(IndexedList &&other) noexcept { swap(other); }
  IndexedList &operator=(IndexedList &&other) noexcept {
    if (this != &other) {
      clear();
      swap(other);
    }
    return *this;
  }

  Node *append(const T &value) {
    Node *n = appendNew();
    n->value = value;
    return n;
  }

  Node *appendNew() {
    Node *n = new Node;
    n->prev = last;
    if (last)
      last->next = n;
    else
      firstNode = n;
    last = n;
    count++;
    cachedIndex = -1;
    return n;
  }

  void removeLast() {
    cachedIndex = -1;
    if (!last)
      return;
    Node *n = last;
    last = n->prev;
    if (last)
      last->next = nullptr;
    else
      firstNode = nullptr;
    if (cursor == n)
      cursor = nullptr;
    delete n;
    count--;
  }

  // Takes one node out of the list and frees it; the node must belong to
  // this list.
  void unlink(Node *n) {
    cachedIndex = -1;
    cachedNode = nullptr;
    if (!n)
      return;
    if (n->prev)
      n->prev->next = n->next;
    else
      firstNode = n->next;
    if (n->next)
      n->next->prev = n->prev;
    else
      last = n->prev;
    if (cursor == n)
      cursor = nullptr;
    delete n;
    count--;
  }

  void clear() {
    Node *n = firstNode;
    while (n) {
      Node *next = n->next;
      delete n;
      n = next;
    }
    firstNode = last = cursor = nullptr;
    count = 0;
    cachedIndex = -1;
    cachedNode = nullptr;
  }

  // The node at index i, walking from the cached pair. An index beyond
  // either end gives the end node, and the cache then records that node's
  // true index so that the next relative walk starts from the right place.
  Node *nodeAt(int i) {
    if (!firstNode) {
      cachedIndex = -1;
      return nullptr;
    }
    Node *n = firstNode;
    int at = 0;
    if (cachedIndex >= 0 && cachedNode) {
      n = cachedNode;
      at = cachedIndex;
    }
    while (at < i && n->next) {
      n = n->next;
      at++;
    }
    while (at > i && n->prev) {
      n = n->prev;
      at--;
    }
    cachedIndex = at;
    cachedNode = n;
    return n;
  }

  Node *first() {
    cursor = firstNode;
    return cursor;
  }

  Node *next() {
    if (cursor)
      cursor = cursor->next;
    return cursor;
  }

private:
  void appendAll(const IndexedList &other) {
    for (Node *n = other.firstNode; n; n = n->next)
      append(n->value);
  }
  void swap(IndexedList &o) {
    std::swap(firstNode, o.firstNode);
    std::swap(last, o.last);
    std::swap(cursor, o.cursor);
    std::swap(count, o.count);
    std::swap(cachedIndex, o.cachedIndex);
    std::swap(cachedNode, o.cachedNode);
  }
};

#endif

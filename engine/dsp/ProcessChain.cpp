/*
 * Owns a doubly linked list of units. Append adds at the tail, UnitAt walks a cursor to an index,
 * SetParameters passes the settings to each unit, and Run feeds the buffers through the active
 * units in order.
 */
#include "engine/dsp/ProcessChain.h"

#include "engine/dsp/ChannelBuffers.h"

namespace varnolt {

// The chain owns every unit, so each is deleted along with its node.
ProcessChain::~ProcessChain() {
  Node* n = mHead;
  while (n != nullptr) {
    Node* next = n->next;
    delete n->unit;
    delete n;
    n = next;
  }
}

void ProcessChain::Append(ProcessUnit* unit) {
  if (unit == nullptr) return;
  Node* n = new Node{unit, mTail, nullptr};
  if (mTail != nullptr)
    mTail->next = n;
  else
    mHead = n;
  mTail = n;
  mCursor = n;
  mCursorIndex = mCount;
  ++mCount;
}

ProcessUnit* ProcessChain::UnitAt(int i) {
  if (mCursor == nullptr) return nullptr;
  // An index out of range stops at an end; e.g. with three units, UnitAt(7) returns the last unit
  // and leaves the cursor at index 2.
  while (mCursorIndex < i && mCursor->next != nullptr) {
    mCursor = mCursor->next;
    ++mCursorIndex;
  }
  while (mCursorIndex > i && mCursor->prev != nullptr) {
    mCursor = mCursor->prev;
    --mCursorIndex;
  }
  return mCursor->unit;
}

void ProcessChain::SetParameters(int channels, int intParam, double doubleParam) {
  mChannels = channels;
  mIntParam = intParam;
  mDoubleParam = doubleParam;
  for (Node* n = mHead; n != nullptr; n = n->next) {
    n->unit->setChannelCount(channels);
    n->unit->setIntParam(intParam);
    n->unit->setDoubleParam(doubleParam);
  }
}

void ProcessChain::Run(double** in, double** out, int frames) {
  if (mHead == nullptr) {
    CopyChannelBuffers(in, out, frames, mChannels, 0);
    return;
  }
  // Each unit reads the scratch copy, and out is copied back into it so the next unit reads that
  // result; a failed allocation leaves out untouched.
  double** scratch = AllocChannelBuffers(frames, mChannels);
  if (scratch == nullptr) return;
  CopyChannelBuffers(in, scratch, frames, mChannels, 0);
  for (Node* n = mHead; n != nullptr; n = n->next) {
    if (!n->unit->isActive()) continue;
    n->unit->process(scratch, out, frames);
    CopyChannelBuffers(out, scratch, frames, mChannels, 0);
  }
  FreeChannelBuffers(scratch, mChannels);
}

}  // namespace varnolt

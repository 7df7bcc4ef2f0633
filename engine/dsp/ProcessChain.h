#pragma once
// A list of processing units run in series over multichannel buffers. General
// purpose; the engine's own path does not use it. Not for the audio thread:
// Run allocates its scratch buffers.
namespace varnolt {

// What the chain calls on each unit. All calls come from the thread that owns
// the chain (SetParameters / Run); none may be made concurrently.
class ProcessUnit {
 public:
  virtual ~ProcessUnit() = default;
  virtual void process(double** in, double** out, int frames) = 0;
  virtual void setChannelCount(int channels) = 0;
  virtual void setIntParam(int value) = 0;
  virtual void setDoubleParam(double value) = 0;
  // Only active units are run.
  virtual bool isActive() const = 0;
};

class ProcessChain {
 public:
  ProcessChain() = default;
  ~ProcessChain();
  ProcessChain(const ProcessChain&) = delete;
  ProcessChain& operator=(const ProcessChain&) = delete;

  // Takes ownership; the unit goes to the tail and the cursor to it. Null is ignored.
  void Append(ProcessUnit* unit);
  // Walks the cursor from its last position to i (stopping at the ends) and
  // returns the unit there; null while the list is empty.
  ProcessUnit* UnitAt(int i);
  int UnitCount() const { return mCount; }
  // Stores the three values and hands them to every unit in list order.
  void SetParameters(int channels, int intParam, double doubleParam);
  // Runs the active units in order, each on the previous one's result. The
  // output holds the last active unit's result, or the input when there are no
  // units; with units that are all inactive the output is left untouched.
  void Run(double** in, double** out, int frames);

  int ChannelCount() const { return mChannels; }

 private:
  struct Node {
    ProcessUnit* unit;
    Node* prev;
    Node* next;
  };

  int mChannels = 0;
  int mIntParam = 0;
  double mDoubleParam = 0.0;
  Node* mHead = nullptr;
  Node* mTail = nullptr;
  Node* mCursor = nullptr;
  int mCursorIndex = -1;
  int mCount = 0;
};

}  // namespace varnolt

// The host's client objects for the plug-in's control and message callbacks, and Ctrl-C.
//
// The host does not link the plug-in, so it cannot derive from the plug-in's client classes
// (their constructors live in the plug-in). These classes have the same layout: a virtual
// destructor followed by the one operation, which is all the plug-in calls through.
#pragma once

namespace refhost {

class ClientStop {
 public:
  virtual ~ClientStop() = default;
  /// true lets the optimization go on; false asks it to stop.
  virtual bool ContinueSolving();
};

class ClientMessages {
 public:
  virtual ~ClientMessages() = default;
  /// One optimizer message; printed on standard output.
  virtual int DisplayMessage(const char* text, int, int);
};

/// Installs the SIGINT handler: the first Ctrl-C asks for a stop, a second one ends the process.
void installInterruptHandler();
/// A stop was asked for.
bool stopRequested();

}  // namespace refhost

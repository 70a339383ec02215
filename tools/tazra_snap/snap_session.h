#pragma once
// The session the pictures show: a guest named "سالم" who has entered, with no server to reach.

class AppSession;

AppSession& snapSampleSession();

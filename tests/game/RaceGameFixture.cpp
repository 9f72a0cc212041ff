/*
 * Holds the suite-wide fixture state, which SetUpTestSuite fills in.
 */
#include "RaceGameFixture.h"

RaceGameDirectory* RaceGameTest::directory = nullptr;
KesGame* RaceGameTest::game = nullptr;
int64_t RaceGameTest::now = 0;

#pragma once
namespace rm {
class ScenarioRunner;
}
namespace rm::game {
// Scenario commands of the driving scenes:
//   place PATH X Y Z HEADING        put an object (the car) at a world position facing HEADING degrees
//                                   (clockwise from +Z seen from above), standing still
//   expect fill PATH V              the fill amount of the image at PATH (the health bar)
//   expect near PATH X Y Z METRES   the object is within METRES of the world position
//   expect health V                 the health of the scene's crash-damage component
//   until shown|hidden PATH MAX_S   run frames until the object is shown (hidden or gone); fail
//                                   after MAX_S
//   expect countdown V              the seconds left on the checkpoint run's countdown
//   until timescale V MAX_S         run frames until the time scale is V; fail after MAX_S
//   until text PATH "TEXT" MAX_S    run frames until the label at PATH reads TEXT
//   until countdown rises MAX_S     run frames until a checkpoint sets the countdown back up
void add_driving_checks(ScenarioRunner& runner);
// The ghost's (and the replay's, below):
//   ghost note                      keep this checkpoint run's tape so far
//   expect ghost none               no ghost drives in the scene
//   expect ghost follows            the kept ghost is the noted tape, and the ghost stands where the
//                                   noted run's car was at the same time on the run's clock
//   expect ghost ahead|behind       the gap at the last gate shows the ghost ahead ("+") or behind
//   expect ghost beside-replay      the ghost is within 0.25 m of the replay's car (a drive that
//                                   went as the kept run did)
// and the replay's:
//   replay note                     keep the drive's tape so far and write the store out
//   expect replay none              no replay runs
//   expect replay follows           the replay's car stands where the noted drive's car was at the
//                                   replay's time
//   expect replay orbit             the camera circles the replay's car, 8 m from it, facing it
//   expect replay paused|playing, expect replay speed V, expect replay at T (seconds of the drive)
//   expect replay store untouched   nothing was written to the store since the note
void add_ghost_checks(ScenarioRunner& runner);
// The drift lot's score:
//   drift note                      keep the session's total now
//   drift until drifting|banked|lost|over MAX_S
//                                   run frames until the car drifts, a chain is banked or lost, or
//                                   the session is over; fail after MAX_S
//   expect drift total|best|chain|banked|lost V    the total, the best session, the running
//                                   chain's points (times its multiplier), the chains banked or lost
//   expect drift WHAT above V | expect drift WHAT noted | expect drift WHAT above-noted
//   expect drift board              the pop-up shows the last banked chain ("+1080"), the board the
//                                   total and the best, the chain's label the running chain
void add_drift_checks(ScenarioRunner& runner);
}  // namespace rm::game

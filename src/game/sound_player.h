// What the game asks of the sound manager while it plays: an effect by id
// at a volume of 0 to 128. The sound manager implements it; tests record.
#ifndef QUORVEL_GAME_SOUND_PLAYER_H
#define QUORVEL_GAME_SOUND_PLAYER_H

class SoundPlayer {
public:
  virtual ~SoundPlayer() = default;
  virtual void playSound(int id, int volume) { (void)id; (void)volume; }
};

// The dice bounce, registered at start-up as sound 0.
const int SOUND_DICE = 0;
const int SOUND_DICE_VOLUME = 100;

#endif

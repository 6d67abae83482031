// What the game asks of the sound manager while it runs: an effect by id
// at a volume of 0 to 128, and the music switched on and off from the
// options. The sound manager implements it; tests record.
#ifndef QUORVEL_GAME_SOUND_PLAYER_H
#define QUORVEL_GAME_SOUND_PLAYER_H

class SoundPlayer {
public:
  virtual ~SoundPlayer() = default;
  virtual void playSound(int id, int volume) {
    (void)id;
    (void)volume;
  }
  // Starts the music registered under id, fading in.
  virtual void playMusic(int id) { (void)id; }
  // Fades the music out without waiting for the fade.
  virtual void stopMusic() {}
};

// The dice bounce, registered at start-up as sound 0; the music, id 0.
const int SOUND_DICE = 0;
const int SOUND_DICE_VOLUME = 100;
const int MUSIC_MAIN = 0;

#endif
